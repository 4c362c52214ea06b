#include "list_models.h"

#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace {

QVariant text(const std::string& value) {
    return QString::fromStdString(value);
}

// As a Qt Quick Text lays out one unwrapped line: with the font's design metrics, unhinted,
// which is what its implicitWidth reports.
int line_width(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(std::numeric_limits<float>::max());
    layout.endLayout();
    return line.isValid() ? static_cast<int>(std::ceil(line.naturalTextWidth())) : 0;
}

// What a version card shows in its action's place, as the row's action role names it:
// "uninstall" ("Desinstalar"), "install" ("Instalar") or "progress" (the progress box). A push
// that changes it reshapes the list.
QLatin1StringView action_of(const VersionRow& row) {
    if (row.installed)
        return QLatin1StringView("uninstall");
    return QLatin1StringView(row.install_state == "idle" ? "install" : "progress");
}

// The box's bar, percentage and status line move on, from downloading to installing too, while
// the card keeps everything else where it was.
bool installation_step(const VersionRow& before, const VersionRow& after) {
    if (action_of(before) != action_of(after))
        return false;
    VersionRow moved = after;
    moved.install_state = before.install_state;
    moved.progress = before.progress;
    moved.progress_text = before.progress_text;
    return moved == before;
}

} // namespace

void ProjectListModel::set_caption_font(const QFont& font) {
    if (caption_font_ == font)
        return;
    caption_font_ = font;
    measured_.clear();
    widths_.clear();
    for (const ProjectRow& row : rows())
        row_entered(row);
    rows_settled();
    emit captionFontChanged();
}

int ProjectListModel::caption_width(const std::string& value) const {
    if (!caption_font_)
        return 0;
    // Dates and sizes repeat from row to row; a folder of distinct ones must not grow the
    // cache without bound.
    constexpr std::size_t cache_limit = 4096;
    if (const auto found = measured_.find(value); found != measured_.end())
        return found->second;
    if (measured_.size() >= cache_limit)
        measured_.clear();
    const int width = line_width(QString::fromStdString(value), *caption_font_);
    measured_.emplace(value, width);
    return width;
}

void ProjectListModel::count_width(int width, int change) {
    int& count = widths_[width];
    count += change;
    if (count <= 0)
        widths_.erase(width);
}

void ProjectListModel::row_entered(const ProjectRow& row) {
    count_width(caption_width(row.modified_text), 1);
    count_width(caption_width(row.size_text), 1);
}

void ProjectListModel::row_left(const ProjectRow& row) {
    count_width(caption_width(row.modified_text), -1);
    count_width(caption_width(row.size_text), -1);
}

void ProjectListModel::rows_settled() {
    const int widest = widths_.empty() ? 0 : widths_.rbegin()->first;
    if (widest == widest_)
        return;
    widest_ = widest;
    emit widestCaptionWidthChanged();
}

ProjectListModel* new_project_list_model(QObject* parent) {
    return new ProjectListModel(
        {
            {"path", [](const ProjectRow& r) { return text(r.path); }},
            {"modifiedText", [](const ProjectRow& r) { return text(r.modified_text); }},
            {"displayName", [](const ProjectRow& r) { return text(r.display_name); }},
            {"sizeText", [](const ProjectRow& r) { return text(r.size_text); }},
        },
        parent);
}

VersionListModel* new_version_list_model(QObject* parent) {
    return new VersionListModel(
        {
            {"version", [](const VersionRow& r) { return text(r.version); }},
            {"title", [](const VersionRow& r) { return text(r.title); }},
            {"change1", [](const VersionRow& r) { return text(r.change_1); }},
            {"change2", [](const VersionRow& r) { return text(r.change_2); }},
            {"change3", [](const VersionRow& r) { return text(r.change_3); }},
            {"change4", [](const VersionRow& r) { return text(r.change_4); }},
            {"extraChanges", [](const VersionRow& r) { return QVariant(r.extra_changes); }},
            {"installState", [](const VersionRow& r) { return text(r.install_state); }},
            {"progress",
             [](const VersionRow& r) { return QVariant(static_cast<double>(r.progress)); }},
            {"progressText", [](const VersionRow& r) { return text(r.progress_text); }},
            {"downloadSizeText", [](const VersionRow& r) { return text(r.download_size_text); }},
            {"isCurrent", [](const VersionRow& r) { return QVariant(r.is_current); }},
            {"installed", [](const VersionRow& r) { return QVariant(r.installed); }},
            {"action", [](const VersionRow& r) { return QVariant(QString(action_of(r))); }},
        },
        parent, installation_step);
}
