// Finding elements of a running window by objectName. Items made by loaders and repeaters are
// not QObject children of the window, and a loader detaches what it drops at once, so the
// visual tree is the one to search.
#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

inline void collect_items(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect_items(child, name, found);
}

[[nodiscard]] inline QList<QQuickItem*> items_named(QQuickItem* under, const QString& name) {
    QList<QQuickItem*> found;
    if (under)
        collect_items(under, name, found);
    return found;
}

[[nodiscard]] inline QQuickItem* item_named(QQuickItem* under, const QString& name) {
    const QList<QQuickItem*> found = items_named(under, name);
    return found.isEmpty() ? nullptr : found.first();
}

// A scroll view's bar of that orientation; the style makes it, so it has no name of its own.
[[nodiscard]] inline QQuickItem* scroll_bar_of(const QQuickItem* view,
                                               Qt::Orientation orientation) {
    for (auto* bar : view->findChildren<QQuickItem*>()) {
        if (bar->inherits("QQuickScrollBar") &&
            bar->property("orientation").value<Qt::Orientation>() == orientation)
            return bar;
    }
    return nullptr;
}
