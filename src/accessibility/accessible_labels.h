// Labels that assistive technology reads through the platform's accessibility bridge.
//
// Qt Quick gives an exposed text a text interface that reads as empty: no text and no characters,
// whatever the label shows, so a screen reader or a test robot that reads a label by its text
// reads nothing. The interface made here gives every exposed text item the text it shows, and
// everything else as Qt Quick's own interface gives it.
#pragma once

class QAccessibleInterface;
class QQuickItem;

// The interface of an exposed text item, for the hub's accessibility factory
// (install_accessibility); null for any other item.
[[nodiscard]] QAccessibleInterface* new_accessible_label(QQuickItem* item);
