#include "accessibility.h"

#include "accessibility_bus.h"
#include "accessible_fields.h"
#include "accessible_labels.h"
#include "accessible_scroll_bars.h"

#include <QAccessible>
#include <QQuickItem>

namespace {

// Asked before Qt Quick's own factory, which claims every exposed item by the first class name
// it is shown; the interface it returns is owned and deleted by Qt's interface cache.
QAccessibleInterface* hub_factory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    if (QAccessibleInterface* field = new_accessible_field(item))
        return field;
    if (QAccessibleInterface* label = new_accessible_label(item))
        return label;
    return new_accessible_scroll_bar(item);
}

} // namespace

void install_accessibility() {
    // Qt asks the most recently installed factory first; Qt Quick installs its own when its
    // library is loaded, so this one, installed later, is asked before it.
    QAccessible::installFactory(hub_factory);
    keep_typed_text_whole();
    guard_accessibility_bus();
}
