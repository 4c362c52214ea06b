// The graphics interface the hub's windows are drawn with.
#pragma once

// Qt Quick fails with the window where the graphics it would draw with cannot start, and for
// Vulkan crashes on its render thread; the hub draws with what the machine can give instead, and
// says so in one line on standard error, held back with Qt's start-up messages:
// - a graphics interface that QSG_RHI_BACKEND names and this machine lacks (Direct3D away from
//   Windows, Metal away from Apple's systems) or cannot start (Vulkan without a driver) is left
//   for the platform's default;
// - where that is OpenGL on X11 or Wayland, whose display may offer none (an X server reached
//   over the network without indirect GLX, a driver that is missing) or one too old to draw
//   with, Qt Quick's software renderer draws;
// - so it does where QT_QUICK_BACKEND names a scene graph backend that is not installed, which
//   Qt leaves for OpenGL, and OpenGL cannot start.
// A scene graph backend that is installed, the software one among them, is left as named.
// Call it with the application object made and before the first window.
void keep_to_available_graphics();
