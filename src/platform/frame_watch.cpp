#include "frame_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQuickItem>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(HUB_X11_CLOCK) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define HUB_HAS_X11_CLOCK 1
#else
#define HUB_HAS_X11_CLOCK 0
#endif

// QT_LOGGING_RULES="tarvendale.presses.debug=true" tells every press judged and every mark shown.
Q_LOGGING_CATEGORY(lc_presses, "tarvendale.presses", QtWarningMsg)

// What the window's signals share with the watch. The synchronisation and the swap may come from
// the render thread, the synchronisation while the GUI thread waits for it, so this is all they
// touch. Marks are counted: a frame shows the marks made before its synchronisation.
struct FrameWatch::Frames {
    std::atomic<std::uint64_t> marked{0};
    std::atomic<std::uint64_t> synchronised{0};
    std::atomic<std::uint64_t> presented{0};
    // Until the window's first frame nothing was on screen to act on: that frame shows the scene
    // as it is, however it came to be.
    std::atomic<bool> any_presented{false};

    // The X server's clock is asked by the thread that presents the frame, the moment it has:
    // the GUI thread may be held for long after a frame (by what the change started), and a
    // question sent only then would date the frame that late, and refuse the presses made
    // meanwhile. The answer then reaches the GUI thread ahead of every press made after it.
    xcb_connection_t* connection = nullptr; // set before any signal is connected
    std::uint32_t atom = 0;

    // The last question: the frame it dates (as the count of marks that frame shows) and the
    // sequence number of its request, for only an event the server sent after handling that
    // request answers it.
    struct Question {
        std::uint64_t asked_for = 0;
        std::uint32_t sequence = 0;
    };

    [[nodiscard]] Question last_question() {
        const std::lock_guard lock(asking);
        return question;
    }

    // The window the questions go to, 0 for none; a new one has no question out.
    void use_clock_window(std::uint32_t window) {
        const std::lock_guard lock(asking);
        clock_window = window;
        question = {};
    }

    // Asks the X server's time for a frame showing every mark made, once a frame; from any
    // thread, libxcb being safe to share.
    void ask_time_of(std::uint64_t shown_marks) {
#if HUB_HAS_X11_CLOCK
        {
            // Both threads may ask for the same frame, and the request may leave with another
            // thread's flush as soon as it is written: the check, the request and its record are
            // one step, so that an answer is never read against a question not yet recorded.
            const std::lock_guard lock(asking);
            if (!connection || !clock_window || shown_marks != marked.load() ||
                question.asked_for == shown_marks)
                return;
            // Appending nothing leaves the property as it was, and still reports the change.
            question = {shown_marks,
                        xcb_change_property(connection, XCB_PROP_MODE_APPEND, clock_window, atom,
                                            XCB_ATOM_STRING, 8, 0, nullptr)
                            .sequence};
        }
        xcb_flush(connection);
#else
        Q_UNUSED(shown_marks);
#endif
    }

private:
    std::mutex asking;
    std::uint32_t clock_window = 0;
    Question question;
};

namespace {

// The XInput 2 events that start a press, and where an event of that extension keeps its time.
constexpr std::uint16_t xi_button_press = 4;
constexpr std::uint16_t xi_touch_begin = 18;
constexpr std::size_t xi_time_offset = 12;
// Enough for every press queued behind an action that holds the window for long: a press the
// watch has forgotten is judged by the order of delivery alone. Presses that went to another
// window go as soon as a later one reaches this one.
constexpr std::size_t x_presses_kept = 4096;
// Set in an event's type when a client sent it (SendEvent) rather than the server making it.
constexpr std::uint8_t sent_by_a_client = 0x80;

bool drop(QEvent* event) {
    event->accept(); // nothing is made of it elsewhere: no mouse event from a touch or a pen
    return true;
}

} // namespace

FrameWatch::FrameWatch(QObject* parent) : QObject(parent), frames_(std::make_shared<Frames>()) {
    answer_wait_.setSingleShot(true);
    answer_wait_.setInterval(answer_timeout_ms);
    connect(&answer_wait_, &QTimer::timeout, this, [this] {
        qCDebug(lc_presses) << "no answer from the X server: the order of delivery tells";
        answered(frames_->last_question().asked_for, std::nullopt);
    });
#if HUB_HAS_X11_CLOCK
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        connection_ = x11->connection();
    if (!connection_)
        return;
    // Both asked at once: one round trip.
    constexpr char atom_name[] = "_TARVENDALE_HUB_CLOCK";
    constexpr char extension_name[] = "XInputExtension";
    const xcb_intern_atom_cookie_t atom =
        xcb_intern_atom(connection_, 0, std::strlen(atom_name), atom_name);
    const xcb_query_extension_cookie_t extension =
        xcb_query_extension(connection_, std::strlen(extension_name), extension_name);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, atom, nullptr)) {
        clock_atom_ = reply->atom;
        std::free(reply);
    }
    if (xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(connection_, extension, nullptr)) {
        input_extension_ = reply->present ? reply->major_opcode : 0;
        std::free(reply);
    }
    if (clock_atom_ == XCB_ATOM_NONE) {
        connection_ = nullptr;
        return;
    }
    frames_->connection = connection_;
    frames_->atom = clock_atom_;
    make_clock_window();
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

FrameWatch::~FrameWatch() {
    disconnect(synchronized_);
    disconnect(swapped_);
    if (window_)
        window_->removeEventFilter(this);
#if HUB_HAS_X11_CLOCK
    // The X connection is the application's, which outlives every window and so this watch.
    // What the window's signals run holds only what they share with this watch, which outlives
    // it: a frame the render thread presents as the watch goes may still ask through it. So the
    // clock window is taken from it first, and only then destroyed: no question goes to a window
    // that is gone, or to whatever the server next gives its id.
    if (clock_window_) {
        frames_->use_clock_window(0);
        xcb_destroy_window(connection_, clock_window_);
        xcb_flush(connection_);
    }
#endif
}

void FrameWatch::set_window(QQuickWindow* window) {
    if (window == window_)
        return;
    disconnect(synchronized_);
    disconnect(swapped_);
    disconnect(presented_);
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window) {
        window->installEventFilter(this);
        // Run where they are emitted: a frame synchronised before a mark may be presented after
        // it, and shows only the marks made before its synchronisation, which the GUI thread
        // waits for.
        synchronized_ = connect(window, &QQuickWindow::afterSynchronizing, [frames = frames_] {
            frames->synchronised = frames->marked.load();
        });
        swapped_ = connect(window, &QQuickWindow::frameSwapped, [frames = frames_] {
            const std::uint64_t shown_marks = frames->synchronised.load();
            frames->presented = shown_marks;
            frames->any_presented = true;
            frames->ask_time_of(shown_marks);
        });
        // At once when the frame was drawn on this thread, else as soon as the thread gets to it.
        presented_ =
            connect(window, &QQuickWindow::frameSwapped, this, &FrameWatch::frame_presented);
    }
    emit windowChanged();
}

void FrameWatch::mark() {
    ++frames_->marked;
    if (!frames_->any_presented)
        return;
    qCDebug(lc_presses) << "marked";
    if (std::exchange(shown_, false))
        emit shownChanged();
    // A change that alters nothing on screen would draw no frame of its own.
    if (window_)
        window_->update();
}

void FrameWatch::frame_presented() {
    if (shown_ || frames_->presented != frames_->marked)
        return;
    if (!connection_) {
        show(std::nullopt);
        return;
    }
    ask_server_time();
}

void FrameWatch::make_clock_window() {
#if HUB_HAS_X11_CLOCK
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Its own end is heard of too: another client may destroy any window.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    clock_window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clock_window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_flush(connection_);
    frames_->use_clock_window(clock_window_);
#endif
}

void FrameWatch::ask_server_time() {
#if HUB_HAS_X11_CLOCK
    if (xcb_connection_has_error(connection_)) {
        show(std::nullopt);
        return;
    }
    if (!clock_window_)
        make_clock_window();
    // Already asked where the frame was presented, unless that thread could not.
    frames_->ask_time_of(frames_->presented.load());
    if (!answer_wait_.isActive())
        answer_wait_.start();
#endif
}

void FrameWatch::answered(std::uint64_t asked_for, std::optional<std::uint32_t> server_time) {
    // Marked again meanwhile: the answer dates a frame that no longer shows the scene, and the
    // frame that shows it asks anew.
    if (shown_ || asked_for != frames_->marked || frames_->presented != frames_->marked)
        return;
    answer_wait_.stop();
    show(server_time);
}

void FrameWatch::show(std::optional<std::uint32_t> server_time) {
    shown_at_ = server_time;
    shown_ = true;
    qCDebug(lc_presses) << "shown at" << (server_time ? qint64(*server_time) : -1);
    emit shownChanged();
}

void FrameWatch::remember_press(std::uint32_t time, bool stamped) {
    x_presses_.push_back({time, stamped});
    if (x_presses_.size() > x_presses_kept)
        x_presses_.pop_front();
}

bool FrameWatch::stamped_by_server(std::uint32_t time) {
    const auto found = std::find_if(x_presses_.begin(), x_presses_.end(),
                                    [time](const XPress& press) { return press.time == time; });
    if (found == x_presses_.end())
        return false;
    const bool stamped = found->stamped;
    // Presses reach the window in the order the server handed them over: those before it went to
    // another window.
    x_presses_.erase(x_presses_.begin(), found + 1);
    return stamped;
}

bool FrameWatch::made_after_shown(quint64 timestamp) {
    const auto time = static_cast<std::uint32_t>(timestamp);
    const bool server_clock = stamped_by_server(time);
    const bool after =
        shown_ && (!server_clock || !shown_at_ || x_time_at_or_after(time, *shown_at_));
    qCDebug(lc_presses).nospace() << "press at " << timestamp << (server_clock ? " (server)" : "")
                                  << ": " << (after ? "acts" : "dropped");
    return after;
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (made_after_shown(press->timestamp())) {
            dropped_buttons_ &= ~press->button();
            return false;
        }
        dropped_buttons_ |= press->button();
        return drop(event);
    }
    // A double-click comes right after its second press.
    case QEvent::MouseButtonDblClick:
        return (dropped_buttons_ & static_cast<QMouseEvent*>(event)->button()) && drop(event);
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (!(dropped_buttons_ & button))
            return false;
        dropped_buttons_ &= ~button;
        return drop(event);
    }
    // A drag of a dropped press only, not one that a button taken meanwhile makes.
    case QEvent::MouseMove: {
        const Qt::MouseButtons held = static_cast<QMouseEvent*>(event)->buttons();
        return held && (held & dropped_buttons_) == held && drop(event);
    }
    case QEvent::TouchBegin:
        dropping_touch_ = !made_after_shown(static_cast<QTouchEvent*>(event)->timestamp());
        return dropping_touch_ && drop(event);
    case QEvent::TouchUpdate:
        return dropping_touch_ && drop(event);
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return std::exchange(dropping_touch_, false) && drop(event);
    case QEvent::TabletPress:
        dropping_tablet_ = !made_after_shown(static_cast<QTabletEvent*>(event)->timestamp());
        return dropping_tablet_ && drop(event);
    case QEvent::TabletMove:
        return dropping_tablet_ && drop(event);
    case QEvent::TabletRelease:
        return std::exchange(dropping_tablet_, false) && drop(event);
    default:
        return false;
    }
}

bool FrameWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#if HUB_HAS_X11_CLOCK
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~sent_by_a_client) {
    // A press another client sends carries whatever time it chose, mostly none (0): the server's
    // clock cannot tell when it was made.
    case XCB_BUTTON_PRESS:
        remember_press(reinterpret_cast<const xcb_button_press_event_t*>(event)->time,
                       !(event->response_type & sent_by_a_client));
        return false;
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (input_extension_ && generic->extension == input_extension_ &&
            (generic->event_type == xi_button_press || generic->event_type == xi_touch_begin)) {
            std::uint32_t time = 0;
            std::memcpy(&time, reinterpret_cast<const char*>(event) + xi_time_offset, sizeof time);
            remember_press(time, true);
        }
        return false;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (!clock_window_ || notify->window != clock_window_)
            return false;
        // Another client may change the property too, before the question as well as after it:
        // an event sent once the server had handled the question, whoever caused it, is stamped
        // no earlier than the question was. One a client made up itself bears its own time.
        const Frames::Question question = frames_->last_question();
        if (!(event->response_type & sent_by_a_client) &&
            static_cast<std::int16_t>(notify->sequence -
                                      static_cast<std::uint16_t>(question.sequence)) >= 0)
            answered(question.asked_for, notify->time);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (!clock_window_ || notify->window != clock_window_)
            return false;
        // Destroyed by another client: a question out is never answered, so ask again through
        // a new window.
        clock_window_ = 0;
        frames_->use_clock_window(0);
        answer_wait_.stop();
        frame_presented();
        return true;
    }
    default:
        return false;
    }
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
    return false;
#endif
}
