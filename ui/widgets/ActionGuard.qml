import QtQuick

// Keeps the second click of a double-click from acting on what the first one's action moved under
// the pointer: the next project card after a delete, "Instalar" after "Desinstalar". Lay one over
// the list it guards and, in the handler of every button of that list, ask admit() for an action
// that moves what the list shows, passes() for one that moves nothing.
//
// A click is ignored when its press came within the platform's double-click interval of the
// press of the last click that acted. (A press made before the window showed that action's
// result never gets here: the window's FrameWatch drops it.)
//
// It only watches: every press on the list reaches it first, with the press event's own time,
// and goes on to the card beneath unchanged.
Item {
    id: root

    // True, and remembered as the last action, unless passes() says no.
    function admit(): bool {
        if (!passes())
            return false;
        clock.lastActionPress = clock.currentPress;
        clock.lastActionArrival = clock.currentArrival;
        return true;
    }

    // The same test, for an action that changes nothing under the pointer: it is not remembered,
    // so the click after it is judged by the last action that did.
    function passes(): bool {
        // The linter of Qt 6.4 knows the style hints only as a QObject; the property resolves.
        const interval = Qt.styleHints.mouseDoubleClickInterval; // qmllint disable type
        // Once either press lacks a time of its own, only when they came tells how far apart
        // they were.
        const timed = clock.currentPress > 0 && clock.lastActionPress > 0;
        const elapsed = timed ? clock.currentPress - clock.lastActionPress
                              : clock.currentArrival - clock.lastActionArrival;
        return !(elapsed >= 0 && elapsed < interval);
    }

    // Times in milliseconds, NaN before the first press, which never compares as within the
    // interval: in the input events' own clock, 0 for a press that carries no time (one that
    // another X client sent), and when the press reached the guard.
    QtObject {
        id: clock

        property real currentPress: NaN
        property real currentArrival: NaN
        property real lastActionPress: NaN
        property real lastActionArrival: NaN
    }

    // A point handler takes a passive grab without accepting the point, so the press still
    // reaches the buttons beneath; the grab comes as the press is delivered, with its own time.
    PointHandler {
        onGrabChanged: (transition, point) => {
            if (transition === PointerDevice.GrabPassive) {
                clock.currentPress = point.timestamp;
                clock.currentArrival = Date.now();
            }
        }
    }
}
