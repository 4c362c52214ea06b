// Scroll bars that assistive technology moves through the platform's accessibility bridge.
//
// Qt Quick's own interface for a Quick Controls scroll bar steps the bar on "Increase" and
// "Decrease" whatever lies over it, and reports no value while it takes a new one, which it then
// ignores. The interface made here gives every exposed scroll bar its position as its value,
// from 0 to 1 less the bar's size, moves it to a value set, and steps it by the bar's own step;
// and a bar takes these requests only while the view it scrolls takes input, as the bars of
// a desktop toolkit's scroll area are disabled with it. So a view kept from input beneath a modal
// dialog keeps the look of its bars, and they take nothing either.
#pragma once

class QAccessibleInterface;
class QQuickItem;

// The interface of an exposed Quick Controls scroll bar, for the hub's accessibility factory
// (install_accessibility); null for any other item.
[[nodiscard]] QAccessibleInterface* new_accessible_scroll_bar(QQuickItem* item);
