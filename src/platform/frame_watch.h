// The window's one watch over presses: a press made before the window showed the last change
// that moved or replaced what lies under the pointer acts on nothing.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

struct xcb_connection_t;

// Whether a time of the X server's clock is no earlier than another. The clock counts
// milliseconds in 32 bits and wraps every 49.7 days: of two times less than half that apart, the
// later one may be the smaller.
[[nodiscard]] constexpr bool x_time_at_or_after(std::uint32_t time, std::uint32_t since) {
    return time - since < 0x80000000u;
}

// A user acts on what was on screen. An action that holds the event loop (a slow delete, a
// rescan, an editor that fails to start) leaves the presses made meanwhile to be delivered
// afterwards, to whatever then lies under the pointer; so every change that moves or replaces
// something under it is marked, and the watch, which sees the window's pointer events before any
// item does, drops a press made before the window had presented a frame showing the last mark,
// with the rest of that press's click or touch: no item sees half of one.
//
// A press delivered before that frame was presented was made before it. A press delivered after
// it may still have been made before: the platform can hand over input queued while the loop was
// held after drawing. On X11 the moment the frame was shown is taken from the X server, in the
// clock that stamps its input events, and a press the server stamped earlier was made before.
// Elsewhere, and for presses the server did not stamp (another client sends them with no time of
// its own, or one in no clock the server keeps), only the order of delivery tells.
//
// It never locks input: a mark draws a frame even when it changes nothing on screen, and the
// server's time is awaited for a bounded time only, after which the order of delivery tells.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE set_window NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit FrameWatch(QObject* parent = nullptr);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // How long the X server's answer is awaited before the order of delivery alone tells.
    static constexpr int answer_timeout_ms = 200;

    [[nodiscard]] QQuickWindow* window() const { return window_; }
    void set_window(QQuickWindow* window);

    // The scene has just changed under the pointer: until the window has presented a frame
    // drawn from the scene as it stands from now on, every press acts on nothing. Before the
    // window's first frame it changes nothing: there was nothing on screen yet.
    Q_INVOKABLE void mark();
    // Whether the window has shown the last mark, and a press delivered now may act.
    [[nodiscard]] bool shown() const { return shown_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

signals:
    void windowChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frames;

    void frame_presented();
    void ask_server_time();
    void make_clock_window();
    void answered(std::uint64_t asked_for, std::optional<std::uint32_t> server_time);
    void show(std::optional<std::uint32_t> server_time);
    [[nodiscard]] bool made_after_shown(quint64 timestamp);
    [[nodiscard]] bool stamped_by_server(std::uint32_t time);
    void remember_press(std::uint32_t time, bool stamped);

    std::shared_ptr<Frames> frames_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection synchronized_;
    QMetaObject::Connection swapped_;
    QMetaObject::Connection presented_;
    bool shown_ = true;
    // The server's time when the frame showing the last mark was on screen; none when only the
    // order of delivery tells.
    std::optional<std::uint32_t> shown_at_;

    // What is left of presses that were dropped: the rest of their click, touch or stroke.
    Qt::MouseButtons dropped_buttons_;
    bool dropping_touch_ = false;
    bool dropping_tablet_ = false;

    // The X server's clock, read through an unmapped window of this watch's own: a property
    // change that changes nothing comes back as an event stamped with the server's time, after
    // every input event the server stamped before it. Null away from X11.
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t clock_atom_ = 0;
    std::uint32_t clock_window_ = 0;
    std::uint8_t input_extension_ = 0; // the XInput extension's opcode, 0 without it
    QTimer answer_wait_;
    // The latest presses the X server handed over, oldest first, to tell those it stamped from
    // presses sent by another client and presses stamped in another clock.
    struct XPress {
        std::uint32_t time;
        bool stamped;
    };
    std::deque<XPress> x_presses_;
};
