/*
 * Builds the window's two models, each with its role table. Every role pairs a name with a
 * captureless function that reads one field of a row: strings go out as a QString made from UTF-8,
 * and other fields are wrapped as QVariant values.
 */
#include "list_models.h"

#include <QString>

namespace {

QVariant text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

ProjectListModel* new_project_list_model(QObject* parent) {
    // A role's place in this list fixes its number, Qt::UserRole plus that place, so path is
    // Qt::UserRole and sizeText is Qt::UserRole + 3.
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
        },
        parent);
}
