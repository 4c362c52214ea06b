// Clicking a running window as its user does: on what the window shows, where it shows it.
// A change of rows or states moves items only when the scene is next polished, so an item's
// place is read once no polish is pending, and a click comes only once the window has drawn it;
// a list is first scrolled to bring the item into view and must be at rest; and no two clicks
// come close enough together to make one double-click.
#pragma once

#include "frame_watch.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace user_clicks {

// Long enough for a frame on a machine that is busy with other work.
inline constexpr int settle_timeout_ms = 30000;

// The window's watch over presses, as the window declares it; null when it has none.
[[nodiscard]] inline FrameWatch* watch_of(const QQuickWindow* window) {
    // Declared in the window, it belongs to the window's content item.
    for (const QObject* holder :
         {static_cast<const QObject*>(window->contentItem()), static_cast<const QObject*>(window)})
        if (auto* watch = holder->findChild<FrameWatch*>(QString(), Qt::FindDirectChildrenOnly))
            return watch;
    return nullptr;
}

// Waits until the window has presented a frame drawn from the scene as it stands now, as the
// window's own watch tells (on X11 once the X server has dated it), and lets what that frame set
// off on this thread run. It asks the watch by marking the scene: a press made before that frame
// acts on nothing, so a real pointer's presses must have reached the window first.
[[nodiscard]] inline bool wait_for_frame(QQuickWindow* window) {
    FrameWatch* watch = watch_of(window);
    if (!watch)
        return false;
    watch->mark();
    const bool presented = QTest::qWaitFor([watch] { return watch->shown(); }, settle_timeout_ms);
    QCoreApplication::sendPostedEvents();
    return presented;
}

// A press or a release of the left button at a point of the window, stamped with the time, in
// milliseconds, at which the user made it, and delivered at once, as the platform delivers it.
inline void press_at(QWindow* window, const QPointF& point, int time) {
    qt_handleMouseEvent(window, point, window->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, {}, time);
}

inline void release_at(QWindow* window, const QPointF& point, int time) {
    qt_handleMouseEvent(window, point, window->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, {}, time);
}

// One thing done with the left button at a point: "press", "release" or "click".
inline void button_at(QWindow* window, const QString& act, const QPointF& point, int time) {
    QVERIFY2(act == "press" || act == "release" || act == "click", qPrintable(act));
    if (act != "release")
        press_at(window, point, time);
    if (act != "press")
        release_at(window, point, time);
}

// A step of what the user does after the click that starts an action, written
// "<when>: <act> <place>": when is "during" (while the action holds the event loop) or "after"
// (once the window shows its result), act one of button_at's, and place what the test names.
struct LateStep {
    bool during = false;
    QString act;
    QString place;
};

[[nodiscard]] inline LateStep late_step(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    const QString when = text.left(colon);
    const QStringList words = text.mid(colon + 1).trimmed().split(u' ');
    Q_ASSERT(when == "during" || when == "after");
    return {when == "during", words.first(), words.mid(1).join(u' ')};
}

// Lays out at once what waits for the window's next polish, without drawing it.
inline void lay_out(QQuickItem* item) {
    item->ensurePolished();
    for (QQuickItem* child : item->childItems())
        lay_out(child);
}

// Input made while an action holds the window's event loop: the platform keeps it and delivers
// it, in order, once the action has returned, and the window lays out the action's result
// before it takes the input. It draws that result only afterwards.
class HeldInput {
public:
    void add(const QString& act, const QPointF& point, int time) {
        held_.append({act, point, time});
    }

    void deliver(QQuickWindow* window) {
        lay_out(window->contentItem());
        for (const Event& event : std::exchange(held_, {}))
            button_at(window, event.act, event.point, event.time);
    }

private:
    struct Event {
        QString act;
        QPointF point;
        int time;
    };
    QList<Event> held_;
};

// Counts the presses that reach a window, whatever becomes of them. Made after the window's
// watch, it hears of each press before the watch does.
class PressesSeen : public QObject {
public:
    explicit PressesSeen(QWindow* window) : window_(window) { window->installEventFilter(this); }
    ~PressesSeen() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    PressesSeen(const PressesSeen&) = delete;
    PressesSeen& operator=(const PressesSeen&) = delete;

    [[nodiscard]] int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::MouseButtonPress;
        return false;
    }

private:
    QPointer<QWindow> window_;
    int count_ = 0;
};

// Runs `then` in `context` whenever the action runs on: connects it to what the action raises
// before it returns.
using WhenRunning = std::function<void(QObject* context, const std::function<void()>& then)>;

// The signal of a sender, such as the push of a model, as what an action raises while it runs.
template <typename Sender, typename Signal>
[[nodiscard]] WhenRunning raised(const Sender& sender, Signal signal) {
    return [&sender, signal](QObject* context, const std::function<void()>& then) {
        QObject::connect(&sender, signal, context, then);
    };
}

// Plays the user's part around an action that holds the window's event loop: the click at
// `start` that sets it off, then the steps (see LateStep) made while it runs, 700 ms on, and
// those made once the window shows its result, 2 s on, each stamped with the time the user made
// it. The steps "during" are made the first time `running` tells that the action runs on, held,
// and delivered once the action has returned, before the window draws again. `place_of` tells
// where a step's place lies. A `real_pointer` that is given does every step with the platform's
// own pointer instead, which the window system stamps and hands over as it does a user's.
inline void act_around_a_held_action(
    QQuickWindow* window, const WhenRunning& running, const QPointF& start,
    const QStringList& steps, const std::function<QPointF(const QString& place)>& place_of,
    const std::function<void(const QString& act, const QPointF& point)>& real_pointer = {}) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int first = QTest::lastMouseTimestamp + 10 * interval;
    int during = first + 700;
    int after = first + 2000;
    HeldInput held;
    const PressesSeen seen(window);
    int presses = 0;
    const auto act = [&](const QString& what, const QPointF& point, int time, bool holding) {
        presses += what != "release";
        if (real_pointer)
            real_pointer(what, point);
        else if (holding)
            held.add(what, point, time);
        else
            button_at(window, what, point, time);
    };
    const auto act_steps = [&](bool while_running, int& time) {
        for (const QString& text : steps)
            if (const LateStep step = late_step(text); step.during == while_running)
                act(step.act, place_of(step.place), time += 10, while_running);
    };
    bool ran = false;
    QObject hook;
    running(&hook, [&] {
        if (!std::exchange(ran, true))
            act_steps(true, during);
    });

    QVERIFY(wait_for_frame(window));
    act(QStringLiteral("click"), start, first, false);
    QTRY_VERIFY(ran);
    if (real_pointer) {
        // The steps after come once every press made so far has reached the window and its
        // watch says the window shows the action's result: a mark of the test's own here would
        // hide one that the window failed to make.
        QTRY_VERIFY_WITH_TIMEOUT(seen.count() == presses, settle_timeout_ms);
        QTRY_VERIFY_WITH_TIMEOUT(watch_of(window)->shown(), settle_timeout_ms);
    } else {
        held.deliver(window);
        QVERIFY(wait_for_frame(window));
    }
    act_steps(false, after);
    QTest::lastMouseTimestamp = after + 10 * interval;
}

// Clicks at points of the window in turn, with presses the given times apart: each event carries
// its own time, so a gap below the double-click interval makes a double-click however long the
// test itself takes. Before each click the window shows what the previous one changed, as it
// does long before a user's next click. The times are later than any the test library has sent.
inline void click_through(QQuickWindow* window, const QList<QPointF>& points, int gap) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    int time = QTest::lastMouseTimestamp + 10 * interval;
    for (const QPointF& point : points) {
        QVERIFY(QQuickTest::qWaitForPolish(window, settle_timeout_ms));
        QVERIFY(wait_for_frame(window));
        button_at(window, QStringLiteral("click"), point, time);
        QCoreApplication::processEvents();
        time += gap;
    }
    QTest::lastMouseTimestamp = time + 10 * interval;
}

// An item that takes the press only through point handlers lets it go on: such a handler
// watches with a passive grab and never accepts the point.
[[nodiscard]] inline bool only_watches(const QQuickItem* item) {
    if (item->inherits("QQuickMouseArea"))
        return false;
    bool watches = false;
    for (const QObject* child : item->children()) {
        if (!child->inherits("QQuickPointerHandler"))
            continue;
        if (!child->inherits("QQuickPointHandler"))
            return false;
        watches = true;
    }
    return watches;
}

// The item a press at the scene point reaches first: the topmost visible, enabled item there
// that takes the left button.
[[nodiscard]] inline QQuickItem* press_target(QQuickItem* item, const QPointF& scene) {
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scene));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (QQuickItem* found = press_target(*child, scene))
            return found;
    return inside && (item->acceptedMouseButtons() & Qt::LeftButton) && !only_watches(item)
               ? item
               : nullptr;
}

[[nodiscard]] inline bool is_within(const QQuickItem* item, const QQuickItem* ancestor) {
    return item == ancestor || ancestor->isAncestorOf(item);
}

// Scrolls the nearest list around the item so that the item lies wholly inside its view.
inline void scroll_into_view(QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        const auto* content = up->property("contentItem").value<QQuickItem*>();
        const QRectF box =
            item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal top = up->property("contentY").toReal();
        if (box.top() < top || box.bottom() > top + up->height()) {
            // The content starts at its origin, which rows added or removed above the view move.
            const qreal origin = up->property("originY").toReal();
            const qreal most =
                origin + std::max(0.0, up->property("contentHeight").toReal() - up->height());
            up->setProperty("contentY",
                            std::clamp(box.center().y() - up->height() / 2, origin, most));
        }
        // A press on a list that is still moving only stops it and reaches no card.
        QTRY_VERIFY_WITH_TIMEOUT(!up->property("moving").toBool(), settle_timeout_ms);
        return;
    }
}

} // namespace user_clicks

// Moves the pointer onto the item's centre and clicks there, once the window shows the item in
// place; fails when something else would take the press.
inline void user_click(QQuickItem* item) {
    using namespace user_clicks;
    QVERIFY(item);
    const QPointer<QQuickItem> target(item);
    QQuickWindow* window = item->window();
    QVERIFY(window);

    // The window tells clicks apart by the events' own times, so the next press is stamped a
    // whole double-click interval after the last release: never one double-click, and no wait.
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;

    QVERIFY(QQuickTest::qWaitForPolish(window, settle_timeout_ms));
    QVERIFY2(target, "the item went away before it could be clicked");
    scroll_into_view(item);
    // Scrolling a list may create or move items: wait for the frame that shows them.
    QVERIFY(QQuickTest::qWaitForPolish(window, settle_timeout_ms));
    QVERIFY(wait_for_frame(window));
    QVERIFY2(target, "the item went away while its list scrolled");
    QVERIFY2(item->isVisible(), qPrintable(item->objectName()));

    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY(QRectF(0, 0, window->width(), window->height()).contains(centre));
    const QQuickItem* taker = press_target(window->contentItem(), centre);
    QVERIFY2(taker && is_within(taker, item),
             qPrintable(QStringLiteral("a press on %1 would reach %2")
                            .arg(item->objectName(), taker ? taker->objectName() : "nothing")));
    QTest::mouseMove(window, centre.toPoint());
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}
