// The hub's press watch seen from another client of the same X server. The watch reads the
// server's clock through an unmapped window of its own, by changing a property on it that no one
// else changes: once a frame that shows every change the window marked has been presented, the
// watch asks, and until the server's answer comes back to it, presses made meanwhile act on
// nothing. Any client can hear the same change and know that the window showed what it marked.
#pragma once

#include <QScopeGuard>
#include <QString>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace x_clock {

// The property the watch changes to ask the server's time.
inline constexpr char property_name[] = "_TARVENDALE_HUB_CLOCK";

[[nodiscard]] inline xcb_atom_t atom_named(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Calls `each` with every top-level window of the connection's first screen.
template <typename Each> void for_each_top_level(xcb_connection_t* connection, Each each) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (!tree)
        return;
    const auto free_tree = qScopeGuard([tree] { std::free(tree); });
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        each(children[i]);
}

// The window the watch reads the X server's clock through, found as any other client finds it:
// the top-level window that holds the clock's property. 0 while there is none, as before the
// watch's first question.
[[nodiscard]] inline xcb_window_t clock_window_of(xcb_connection_t* connection, xcb_atom_t clock) {
    xcb_window_t found = 0;
    for_each_top_level(connection, [&](xcb_window_t window) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, clock, XCB_ATOM_ANY, 0, 0),
            nullptr);
        if (!found && property && property->type != XCB_ATOM_NONE)
            found = window;
        std::free(property);
    });
    return found;
}

// Counts the questions that the watches of the windows on a display ask the server's clock, as
// the server answers them: each tells that a window presented a frame showing every change it
// had marked by then, and the watch will let a press made from then on act. The test's own
// connection to the display; a display it cannot reach hears nothing.
class Questions {
public:
    explicit Questions(const QString& display)
        : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        atom_ = atom_named(connection_, property_name);
    }
    ~Questions() { xcb_disconnect(connection_); }
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;

    [[nodiscard]] bool connected() const { return atom_ != XCB_ATOM_NONE; }

    // How many questions the server has answered so far, of those asked through the top-level
    // windows that stand now or stood at an earlier count: a watch's window stands from the
    // moment its window is made, before it is shown. A question counted is one the server had
    // handled before this call: one round trip brings every event it sent before.
    [[nodiscard]] long answered() {
        if (!connected())
            return 0;
        for_each_top_level(connection_, [this](xcb_window_t window) {
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
        });
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
            // A window gone between the listing and the selection leaves an error; the server's
            // own changes count, not one another client makes up and sends.
            if (event->response_type == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == atom_)
                ++answered_;
            std::free(event);
        }
        return answered_;
    }

private:
    xcb_connection_t* connection_;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    long answered_ = 0;
};

} // namespace x_clock
