// Qt's messages while the hub starts.
//
// Qt reports a platform it cannot start (no display, no plugin) as a fatal message and would
// abort; while the window is being made the hub ends with "Error: ", the message and code 1
// instead; where neither DISPLAY nor WAYLAND_DISPLAY is set and no platform is named, its first
// line says that the hub needs a graphical session. Until the window exists, Qt's other messages
// are held back, so that the error text comes first and carries the platform's own complaints (such
// as the display it could not reach) as part of its description; once the window stands they go out
// as Qt would have written them, and every later message, a fatal one included, takes Qt's own
// path. A message that Qt is about to make fatal (QT_FATAL_WARNINGS, QT_FATAL_CRITICALS) goes out
// at once, after what was held.
#pragma once

#include <functional>
#include <string>

// Installs the hub's message handler and starts holding messages back. Call it once, before the
// application object is made.
void hold_startup_messages();

// Ends the holding back, and with it the hub's own error for a fatal message. With the window
// built, what was held goes to Qt's own handler as it would have; without it, the held messages
// are returned, a line each, to follow the error they explain. Returns nothing when nothing was
// held back.
[[nodiscard]] std::string release_startup_messages(bool window_built);

// A line of the hub's own about its start (which graphics it draws with, say), written as it
// stands: while Qt's messages are held back it is held among them, in its place, and goes out
// with them or after the error; otherwise at once.
void say_at_startup(const std::string& line);

// Runs the step with Qt's messages meanwhile neither held back nor written but returned, joined
// by "; " and each repeat in a row dropped, for a caller that says in its own words what went
// wrong. A message that Qt makes fatal still goes out as above. Qt's messages reach the hub's
// handler only once hold_startup_messages() has installed it; before that the step's go out as Qt
// writes them.
[[nodiscard]] std::string messages_during(const std::function<void()>& step);
