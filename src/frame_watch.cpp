#include "frame_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(HUB_X11_CLOCK) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define HUB_HAS_X11_CLOCK 1
#else
#define HUB_HAS_X11_CLOCK 0
#endif

// What the window's signals and the presses share. The signals may come from the render thread,
// the synchronisation while the GUI thread waits for it, so this is all they touch.
struct FrameWatch::Frames {
    enum Phase : int {
        shown,         // the last mark is on screen
        awaiting_sync, // marked; the next synchronisation takes the scene as it stands
        awaiting_swap, // synchronised; the next presented frame shows it
        awaiting_time, // presented; the X server's time of that moment is on its way
    };

    std::atomic<int> phase{shown};
    bool asks_time = false;     // set before any signal is connected
    QPointer<FrameWatch> owner; // read on the GUI thread only
};

FrameWatch::FrameWatch(QQuickItem* parent)
    : QQuickItem(parent), frames_(std::make_shared<Frames>()) {
    frames_->owner = this;
#if HUB_HAS_X11_CLOCK
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        connection_ = x11->connection();
#endif
    frames_->asks_time = connection_ != nullptr;
}

FrameWatch::~FrameWatch() {
    disconnect(synchronized_);
    disconnect(swapped_);
#if HUB_HAS_X11_CLOCK
    if (clock_window_) {
        xcb_destroy_window(connection_, clock_window_);
        xcb_flush(connection_);
    }
#endif
}

void FrameWatch::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void FrameWatch::watch(QQuickWindow* window) {
    disconnect(synchronized_);
    disconnect(swapped_);
    if (!window)
        return;
    // Run where they are emitted: a frame synchronised before the mark may be presented after
    // it, so only a synchronisation the GUI thread waits for, after the mark, counts.
    synchronized_ = connect(window, &QQuickWindow::afterSynchronizing, [frames = frames_] {
        int marked = Frames::awaiting_sync;
        frames->phase.compare_exchange_strong(marked, Frames::awaiting_swap);
    });
    swapped_ = connect(window, &QQuickWindow::frameSwapped, [frames = frames_] {
        int synchronised = Frames::awaiting_swap;
        const int next = frames->asks_time ? Frames::awaiting_time : Frames::shown;
        if (!frames->phase.compare_exchange_strong(synchronised, next) || !frames->asks_time)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [frames] {
                if (frames->owner)
                    frames->owner->ask_server_time();
            },
            Qt::QueuedConnection);
    });
}

void FrameWatch::mark() {
    frames_->phase = Frames::awaiting_sync;
    // A change that alters nothing on screen would draw no frame of its own.
    if (QQuickWindow* shown_in = window())
        shown_in->update();
}

bool FrameWatch::shownBefore(double press_time) const {
    if (frames_->phase != Frames::shown)
        return false;
    if (!timed_)
        return true;
    // X server times are milliseconds in 32 bits, and wrap.
    const auto time = static_cast<std::uint32_t>(static_cast<std::int64_t>(press_time));
    return static_cast<std::int32_t>(time - shown_at_) >= 0;
}

void FrameWatch::ask_server_time() {
#if HUB_HAS_X11_CLOCK
    // Atoms live as long as the server, so one name serves every watch.
    static const xcb_atom_t clock_atom = [connection = connection_] {
        constexpr char name[] = "_TARVENDALE_HUB_CLOCK";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    if (clock_atom == XCB_ATOM_NONE || xcb_connection_has_error(connection_)) {
        // Without the server's time the order of delivery alone has to tell.
        timed_ = false;
        frames_->phase = Frames::shown;
        return;
    }
    if (!clock_window_) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        clock_window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clock_window_, screen->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ++times_asked_;
    // Appending nothing leaves the property as it was, and still reports the change.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, clock_window_, clock_atom,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
#endif
}

bool FrameWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#if HUB_HAS_X11_CLOCK
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (!clock_window_ || notify->window != clock_window_)
        return false;
    // Only the answer to the last question tells the moment of the frame awaited now.
    if (++times_told_ == times_asked_ && frames_->phase == Frames::awaiting_time) {
        shown_at_ = notify->time;
        timed_ = true;
        frames_->phase = Frames::shown;
    }
    return true;
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
    return false;
#endif
}
