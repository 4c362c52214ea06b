// The window's two list models. A push replaces the rows a model holds: the same rows again cost
// nothing, equal rows change nothing, a changed row notifies only itself, rows added or dropped in
// one place are inserted or removed there, and any other change of count inserts or removes rows
// at the end, so delegates, hover and scroll positions survive every push. A push that can move
// or replace what lies under the pointer says so once it is done.
#pragma once

#include "hub_data.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Qt 6.4 describes QAbstractListModel to QML tools but not its base: without it the QML linter
// cannot tell that the models are QObjects.
struct ForeignItemModel {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

class RowModelBase : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int count() const { return rowCount(); }

signals:
    void countChanged();
    // The push just made moved or replaced what the rows' items show: rows came or went, or a
    // row changed in more than a progress step. Raised once, at the end of the push.
    void rowsReshaped();
};

template <typename Row> struct RowRole {
    const char* name;
    QVariant (*value)(const Row&);
};

// The first role names a row: two rows with the same first role are the same row, perhaps
// with other texts. A row that changes only as its progress_step says moves nothing.
//
// The model holds the shared rows it was handed, never a copy. Handed the very rows it holds, it
// knows at once that nothing changed; handed others, it walks from its rows to them one step at a
// time, and while it does, each step shows the new rows up to a point and the old ones after it.
template <typename Row> class RowListModel : public RowModelBase {
public:
    // Whether a row that changed from `before` to `after` still shows the same things in the same
    // places, only further along.
    using ProgressStep = bool (*)(const Row& before, const Row& after);

    RowListModel(std::vector<RowRole<Row>> roles, QObject* parent,
                 ProgressStep progress_step = nullptr)
        : RowModelBase(parent), roles_(std::move(roles)), progress_step_(progress_step) {}

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(shown_count());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        const int column = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= rowCount() || column < 0 ||
            column >= static_cast<int>(roles_.size()))
            return {};
        return roles_[static_cast<std::size_t>(column)].value(
            shown_row(static_cast<std::size_t>(index.row())));
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < roles_.size(); ++i)
            names.insert(Qt::UserRole + static_cast<int>(i), roles_[i].name);
        return names;
    }

    // The rows the last push ended with.
    [[nodiscard]] const std::vector<Row>& rows() const { return rows_.get(); }

    void set_rows(SharedRows<Row> rows) {
        if (rows.same_as(rows_))
            return;
        next_ = std::move(rows);
        const std::vector<Row>& old_rows = rows_.get();
        const std::vector<Row>& new_rows = next_.get();
        const std::size_t old_count = old_rows.size();
        const std::size_t new_count = new_rows.size();
        const std::size_t common = std::min(old_count, new_count);
        std::size_t prefix = 0;
        while (prefix < common && same_row(old_rows[prefix], new_rows[prefix]))
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < common - prefix &&
               same_row(old_rows[old_count - 1 - suffix], new_rows[new_count - 1 - suffix]))
            ++suffix;

        if (prefix + suffix == common && old_count != new_count) {
            // One run of rows added or dropped between rows that stay: only that run moves.
            const std::size_t at = prefix;
            for (std::size_t i = 0; i < at; ++i)
                replace(i);
            if (new_count > old_count)
                insert(new_count - old_count);
            else
                remove(old_count - new_count);
            for (std::size_t i = new_count - suffix; i < new_count; ++i)
                replace(i);
            emit countChanged();
        } else {
            for (std::size_t i = 0; i < common; ++i)
                replace(i);
            if (new_count > old_count) {
                insert(new_count - old_count);
                emit countChanged();
            } else if (new_count < old_count) {
                remove(old_count - new_count);
                emit countChanged();
            }
        }
        rows_ = std::move(next_);
        next_ = {};
        new_shown_ = old_from_ = 0;
        rows_settled();
        if (std::exchange(reshaped_, false))
            emit rowsReshaped();
    }

protected:
    // Told of every row that enters or leaves the model in a push, a changed row as both, and of
    // the end of each push.
    virtual void row_entered(const Row&) {}
    virtual void row_left(const Row&) {}
    virtual void rows_settled() {}

private:
    // What the views see: the first new_shown_ rows of next_, then the rows of rows_ from
    // old_from_ on. Outside a push both are 0, and that is rows_.
    [[nodiscard]] std::size_t shown_count() const {
        return new_shown_ + rows_.get().size() - old_from_;
    }
    [[nodiscard]] const Row& shown_row(std::size_t i) const {
        return i < new_shown_ ? next_.get()[i] : rows_.get()[i - new_shown_ + old_from_];
    }

    [[nodiscard]] bool same_row(const Row& a, const Row& b) const {
        return a == b || roles_.front().value(a) == roles_.front().value(b);
    }

    // Shows the new row i in the place of the old row there.
    void replace(std::size_t i) {
        Q_ASSERT(i == new_shown_);
        const Row& old_row = shown_row(i);
        const Row& new_row = next_.get()[i];
        ++new_shown_;
        ++old_from_;
        if (old_row == new_row)
            return;
        reshaped_ = reshaped_ || !progress_step_ || !progress_step_(old_row, new_row);
        QList<int> changed;
        for (std::size_t r = 0; r < roles_.size(); ++r)
            if (roles_[r].value(old_row) != roles_[r].value(new_row))
                changed.append(Qt::UserRole + static_cast<int>(r));
        row_left(old_row);
        row_entered(new_row);
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, changed);
    }

    // Shows the next count new rows, inserted before the old rows not yet shown.
    void insert(std::size_t count) {
        const std::size_t at = new_shown_;
        reshaped_ = true;
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + count) - 1);
        for (std::size_t i = at; i < at + count; ++i)
            row_entered(next_.get()[i]);
        new_shown_ += count;
        endInsertRows();
    }

    // Drops the next count old rows.
    void remove(std::size_t count) {
        const std::size_t at = new_shown_;
        reshaped_ = true;
        beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at + count) - 1);
        for (std::size_t i = old_from_; i < old_from_ + count; ++i)
            row_left(rows_.get()[i]);
        old_from_ += count;
        endRemoveRows();
    }

    std::vector<RowRole<Row>> roles_;
    ProgressStep progress_step_;
    SharedRows<Row> rows_;
    // During a push: the rows handed over, and how far the views have been brought to them.
    SharedRows<Row> next_;
    std::size_t new_shown_ = 0;
    std::size_t old_from_ = 0;
    bool reshaped_ = false;
};

// moc and the QML type registrar cannot name a template base class: to them each model below
// derives from RowModelBase, which is where the template's meta-object comes from, as a template
// adds none of its own.
#ifdef Q_MOC_RUN
#define HUB_ROW_LIST_MODEL(Row) RowModelBase
#else
#define HUB_ROW_LIST_MODEL(Row) RowListModel<Row>
#endif

// The project rows, and the width of the widest text a card never cuts (its modified and size
// texts) over all rows, so that the list knows how wide its cards can need to be without
// creating a card for every row. The texts are measured in the font the cards draw them in,
// which the view hands over; until then nothing is measured.
class ProjectListModel final : public HUB_ROW_LIST_MODEL(ProjectRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the window makes its own")
    Q_PROPERTY(int widestCaptionWidth READ widest_caption_width NOTIFY widestCaptionWidthChanged)
    Q_PROPERTY(QFont captionFont READ caption_font WRITE set_caption_font NOTIFY captionFontChanged)

public:
    using RowListModel::RowListModel;

    // In whole pixels, rounded up as the card rounds its texts; 0 without rows or font.
    [[nodiscard]] int widest_caption_width() const { return widest_; }

    [[nodiscard]] QFont caption_font() const { return caption_font_.value_or(QFont()); }
    // Another font measures every row again, so that a row leaving takes away what it brought.
    void set_caption_font(const QFont& font);

signals:
    void widestCaptionWidthChanged();
    void captionFontChanged();

protected:
    void row_entered(const ProjectRow& row) override;
    void row_left(const ProjectRow& row) override;
    void rows_settled() override;

private:
    [[nodiscard]] int caption_width(const std::string& text) const;
    void count_width(int width, int change);

    std::map<int, int> widths_; // width → how many captions of the rows have it
    mutable std::unordered_map<std::string, int> measured_; // caption → its width
    std::optional<QFont> caption_font_;
    int widest_ = 0;
};

// The version rows, for the version cards and the about page's history.
class VersionListModel final : public HUB_ROW_LIST_MODEL(VersionRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the window makes its own")

public:
    using RowListModel::RowListModel;
};

// Role names: path, modifiedText, displayName, sizeText.
[[nodiscard]] ProjectListModel* new_project_list_model(QObject* parent);
// Role names: version, title, change1 … change4, extraChanges, installState, progress,
// progressText, downloadSizeText, isCurrent, installed, and action: what the card shows in its
// action's place, "uninstall" ("Desinstalar") for an installed version, else "install"
// ("Instalar") while its state is "idle", else "progress" (the progress box). An installation's
// steps, which only fill the progress box further, reshape nothing.
[[nodiscard]] VersionListModel* new_version_list_model(QObject* parent);
