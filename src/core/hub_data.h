// The hub's state and the work it does outside its window: scanning the projects folder,
// writing new project files, starting the editor. Nothing here knows the UI toolkit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view CURRENT_VERSION = "12.5";

// A file's last-write time as seconds and nanoseconds since 1970-01-01 00:00:00 UTC; a time
// before that instant has negative seconds.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

struct ProjectEntry {
    std::string name;     // file name without its last extension
    std::string path;     // folder text joined with the file name
    std::string modified; // format_modified of the last write, "---" when unreadable
    std::uint64_t size = 0;

    // The last write, used for ordering; empty when it could not be read.
    std::optional<FileTime> write_time;

    bool operator==(const ProjectEntry&) const = default;
};

// The data of one project card.
struct ProjectRow {
    std::string path;
    std::string modified_text;
    std::string display_name;
    std::string size_text;
    bool operator==(const ProjectRow&) const = default;
};

// A list of rows built once and never changed after, shared by whoever holds it: two holders
// can tell in O(1), by identity, that they hold the same rows, without comparing them. A list of
// rows converts to it, so a plain list can be handed wherever shared rows are taken.
template <typename Row> class SharedRows {
public:
    SharedRows() = default;
    SharedRows(std::vector<Row> rows)
        : rows_(std::make_shared<const std::vector<Row>>(std::move(rows))) {}
    SharedRows(std::initializer_list<Row> rows) : SharedRows(std::vector<Row>(rows)) {}

    [[nodiscard]] const std::vector<Row>& get() const { return rows_ ? *rows_ : empty(); }
    // True for the very same rows; two lists that only hold equal rows are not the same.
    [[nodiscard]] bool same_as(const SharedRows& other) const { return rows_ == other.rows_; }

private:
    static const std::vector<Row>& empty() {
        static const std::vector<Row> none;
        return none;
    }

    std::shared_ptr<const std::vector<Row>> rows_;
};

using ProjectRows = SharedRows<ProjectRow>;

// The projects one scan of the folder found, newest first, and their card rows, made together
// and never changed after: the rows always show the entries, and every push until the next scan
// hands over the same shared rows.
class ProjectScan {
public:
    ProjectScan() = default;
    explicit ProjectScan(std::vector<ProjectEntry> entries);

    [[nodiscard]] const std::vector<ProjectEntry>& entries() const { return entries_; }
    [[nodiscard]] const ProjectRows& rows() const { return rows_; }

private:
    std::vector<ProjectEntry> entries_;
    ProjectRows rows_;
};

struct HubData {
    ProjectScan projects;
    std::vector<std::string> installed_versions{std::string(CURRENT_VERSION)};
    std::string search_text;
    std::string new_project_name;
    std::string projects_folder = ".";
    std::string install_folder = ".";
    std::map<std::string, std::string> install_states;
    std::map<std::string, float> install_progress;
    std::map<std::string, std::string> download_sizes;
    bool new_project_dialog_open = false;

    // Builds the defaults and scans the working directory once.
    HubData();
};

// The one state record, shared by the handlers and the install workers behind one lock.
struct LockedHubData {
    std::mutex mutex;
    HubData data;
};
using SharedHubData = std::shared_ptr<LockedHubData>;

// Re-reads projects_folder and replaces projects, newest first. Never fails: an unreadable folder
// leaves the list empty.
void scan_projects(HubData& data);

// Day, month, year, hour and minute in UTC ("14/11/2023 22:13"); empty before 1970.
[[nodiscard]] std::string format_modified(FileTime time);

// "1023 B", "1.2 KB", "5120.0 MB".
[[nodiscard]] std::string format_size(std::uint64_t bytes);

// The bytes of a new project file for a project of that (already trimmed) name.
[[nodiscard]] std::string project_file_bytes(std::string_view name);

// The name a typed project name stands for: trimmed of Unicode white space, "projeto" when
// nothing is left.
[[nodiscard]] std::string project_name_from_input(std::string_view typed);

// True when the name can be used as a file name inside the projects folder and names nothing
// outside it. On Windows a name that the system keeps for a device (CON, NUL, COM1.txt, …) is
// none: writing to it would reach the device.
[[nodiscard]] bool is_plain_file_name(std::string_view name);

// Paths and texts. Every text of the hub, the toolkit's included, is UTF-8, and a path is made
// from it and turned back into it here alone: on Windows through UTF-16, never through the
// system's ANSI code page, so that a folder named "ação" is found on every system.

// The path a UTF-8 text names; a malformed byte stands for U+FFFD on Windows.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);
// The path as UTF-8 text; on Windows a lone half of a UTF-16 pair becomes U+FFFD. Never throws.
[[nodiscard]] std::string utf8_from_path(const std::filesystem::path& path);
// The path as UTF-8 text only when it holds valid Unicode (UTF-8 bytes on Linux, well-formed
// UTF-16 on Windows), else nothing.
[[nodiscard]] std::optional<std::string> exact_utf8_from_path(const std::filesystem::path& path);
// The folder text joined with a name by the platform's separator.
[[nodiscard]] std::string join_path(std::string_view folder, std::string_view name);

// Reads a whole file, only when it is a regular file (a link is followed) of at most limit
// bytes: a FIFO, a device or a folder is never opened for reading, and a larger file is never
// read into memory, so nothing can block or fill the memory.
struct SmallFile {
    enum class Status { Read, Unreadable, NotRegular, TooLarge };
    Status status = Status::Unreadable;
    std::string bytes;
};
[[nodiscard]] SmallFile read_small_file(const std::string& path, std::uint64_t limit);

// What starting the editor needs from the process; injected so tests can record it.
struct EditorLauncher {
    // The running executable's full path as UTF-8 text, or nothing when it cannot be determined.
    std::function<std::optional<std::string>()> executable_path;
    // Starts program with exactly one argument, detached; true when it started.
    std::function<bool(const std::string& program, const std::string& argument)> start_detached;
    // Ends the process at once.
    std::function<void(int code)> exit_process;
};

// "Tarvendale" with the platform's executable suffix.
[[nodiscard]] std::string editor_file_name();

// The program that launch_editor starts: the first target/debug or target/release editor (an
// executable regular file) found in the executable's folder or its five nearest ancestors, else
// the bare editor name.
[[nodiscard]] std::string find_editor(const std::optional<std::string>& executable);

// Starts the editor on the project and ends the hub with code 0 once it has started. Returns
// false (and the hub goes on) when the start failed.
bool launch_editor(const std::string& project_path, const EditorLauncher& launcher);

enum class CreateResult { Created, Exists, InvalidName, WriteFailed };

// Writes the new project file, exclusively: an existing file, folder or link of that name, in
// any letter case where the file system ignores case, is never touched. On a failed write,
// error_out receives the path and the system's reason.
CreateResult write_project_file(const HubData& data, std::string_view typed_name,
                                std::string* path_out = nullptr, std::string* error_out = nullptr);

// Writes the project file and starts the editor on it. Starts nothing when the file was not
// written. When the editor does not start the hub goes on, so the folder is rescanned and the
// new project is listed.
CreateResult create_project(HubData& data, std::string_view typed_name,
                            const EditorLauncher& launcher, std::string* error_out = nullptr);

// Removes the entry if the last scan listed it, then rescans. A link is removed itself, never
// its target; a folder is never removed.
void delete_project(HubData& data, const std::string& path);

// The version history, newest first.
struct VersionInfo {
    std::string_view version;
    std::string_view title;
    std::vector<std::string_view> changes;
};
[[nodiscard]] const std::vector<VersionInfo>& version_history();

// Simulated download size text: the code points of the version summed, modulo 40, plus 12.
[[nodiscard]] std::string download_size_text(std::string_view version);

// The simulated installation's steps: downloading from 0, each progress step, installing, and
// the end, at which the version counts as installed and its install entries are dropped.
void begin_install(HubData& data, const std::string& version);
void set_install_progress(HubData& data, const std::string& version, float progress);
void set_installing(HubData& data, const std::string& version);
void finish_install(HubData& data, const std::string& version);

void mark_installed(HubData& data, const std::string& version);
void uninstall_version(HubData& data, const std::string& version);
[[nodiscard]] bool has_uninstalled_versions(const HubData& data);

// The data of one editor version, for the version cards and the about page's history.
struct VersionRow {
    std::string version;
    std::string title;
    std::string change_1, change_2, change_3, change_4;
    std::int32_t extra_changes = 0;
    std::string install_state = "idle";
    float progress = 0.0f;
    std::string progress_text;
    std::string download_size_text;
    bool is_current = false;
    bool installed = false;
    bool operator==(const VersionRow&) const = default;
};

[[nodiscard]] ProjectRow to_project_row(const ProjectEntry& entry);
[[nodiscard]] VersionRow to_version_row(const VersionInfo& info, const HubData& data);
[[nodiscard]] std::vector<VersionRow> build_version_model(const HubData& data);

// "15%": the progress times 100 in single precision, rounded half to even.
[[nodiscard]] std::string progress_percent_text(float progress);
