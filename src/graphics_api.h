// The graphics interface the hub's windows are drawn with.
#pragma once

// Where Qt Quick would draw with a graphics interface that this machine lacks (Direct3D away
// from Windows, Metal away from Apple's systems) or cannot start (Vulkan without a driver), as
// QSG_RHI_BACKEND may ask, the windows are drawn with the platform's default one instead, and
// one line on standard error says so. Qt itself would fail only once the window is shown, and
// for Vulkan with a crash on its render thread. Call it with the application object made and
// before the first window.
void keep_to_available_graphics();
