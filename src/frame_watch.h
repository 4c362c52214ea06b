// Whether a press was made after the window had shown what it was last asked to change.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// Tells, for a press being delivered, whether the window had already shown the scene as it stood
// after the last mark(): a user acts on what was on screen, not on what an action that held the
// event loop changed under the pointer before the window could draw it.
//
// A press delivered before the window has presented a frame synchronised after the mark was
// made before that frame showed. A press queued while the loop was held can also arrive after
// that frame: on X11 the moment the frame was shown is taken from the X server, in the clock that
// stamps its input events, and a press stamped earlier counts as made before. Elsewhere only the
// order of delivery tells.
class FrameWatch : public QQuickItem, public QAbstractNativeEventFilter {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FrameWatch(QQuickItem* parent = nullptr);
    ~FrameWatch() override;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // The scene has just been asked to change: presses count as made before the change showed
    // until the window has presented a frame drawn from the scene as it stands from now on.
    Q_INVOKABLE void mark();
    // For the press being delivered now, with its event's time in milliseconds: whether it was
    // made once the frame that shows the last mark was on screen.
    Q_INVOKABLE bool shownBefore(double press_time) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Frames;

    void watch(QQuickWindow* window);
    void ask_server_time();

    std::shared_ptr<Frames> frames_;
    QMetaObject::Connection synchronized_;
    QMetaObject::Connection swapped_;

    // The X server's clock, read through an unmapped window of this watch's own: a property
    // change that changes nothing comes back as an event stamped with the server's time, after
    // every input event the server stamped before it. Null away from X11.
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t clock_window_ = 0;
    int times_asked_ = 0;
    int times_told_ = 0;
    // The server's time when the frame that shows the last mark was presented, once told.
    bool timed_ = false;
    std::uint32_t shown_at_ = 0;
};
