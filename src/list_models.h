// The window's two list models. A push replaces the rows a model holds: equal rows change
// nothing, a changed row notifies only itself, and a change of count inserts or removes rows,
// so delegates, hover and scroll positions survive every push.
#pragma once

#include "hub_data.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <vector>

// Holds the part that moc must see, which a template class cannot carry. QML reads count, and
// countChanged fires only when set_rows inserts or removes rows.
class RowModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int count() const { return rowCount(); }

signals:
    void countChanged();
};

// value is a plain function pointer, so only captureless lambdas fit.
template <typename Row> struct RowRole {
    const char* name;
    QVariant (*value)(const Row&);
};

template <typename Row> class RowListModel final : public RowModelBase {
public:
    RowListModel(std::vector<RowRole<Row>> roles, QObject* parent)
        : RowModelBase(parent), roles_(std::move(roles)) {}

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        // The role number maps back to a place in roles_: role Qt::UserRole + 2 in the project
        // model reads displayName. A role outside the table, an invalid index or a row past the
        // end gives an empty QVariant.
        const int column = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= rowCount() || column < 0 ||
            column >= static_cast<int>(roles_.size()))
            return {};
        return roles_[static_cast<std::size_t>(column)].value(
            rows_[static_cast<std::size_t>(index.row())]);
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < roles_.size(); ++i)
            names.insert(Qt::UserRole + static_cast<int>(i), roles_[i].name);
        return names;
    }

    [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }

    // Pushing 5 rows over 3 compares rows 0 to 2 and inserts rows 3 and 4. Pushing 2 rows over 5
    // compares rows 0 and 1 and removes rows 2 to 4. Row needs operator==.
    void set_rows(std::vector<Row> rows) {
        const std::size_t old_count = rows_.size();
        const std::size_t common = std::min(old_count, rows.size());
        for (std::size_t i = 0; i < common; ++i) {
            if (rows_[i] == rows[i])
                continue;
            // Each role's values are compared, so dataChanged names only the roles that differ; a
            // row that differs in no role still notifies with an empty role list.
            QList<int> changed;
            for (std::size_t r = 0; r < roles_.size(); ++r)
                if (roles_[r].value(rows_[i]) != roles_[r].value(rows[i]))
                    changed.append(Qt::UserRole + static_cast<int>(r));
            rows_[i] = std::move(rows[i]);
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at, changed);
        }
        if (rows.size() > old_count) {
            beginInsertRows({}, static_cast<int>(old_count), static_cast<int>(rows.size()) - 1);
            // Only the new tail is moved in; the first `common` rows were already moved across or
            // kept as they were.
            rows_.insert(
                rows_.end(),
                std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(old_count)),
                std::make_move_iterator(rows.end()));
            endInsertRows();
            emit countChanged();
        } else if (rows.size() < old_count) {
            beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(old_count) - 1);
            rows_.resize(rows.size());
            endRemoveRows();
            emit countChanged();
        }
    }

private:
    std::vector<RowRole<Row>> roles_;
    std::vector<Row> rows_;
};

using ProjectListModel = RowListModel<ProjectRow>;
using VersionListModel = RowListModel<VersionRow>;

// Role names: path, modifiedText, displayName, sizeText.
[[nodiscard]] ProjectListModel* new_project_list_model(QObject* parent);
// Role names: version, title, change1 … change4, extraChanges, installState, progress,
// progressText, downloadSizeText, isCurrent, installed.
[[nodiscard]] VersionListModel* new_version_list_model(QObject* parent);
