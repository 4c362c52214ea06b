#include "hub_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

HubData::HubData() {
    scan_projects(*this);
}

namespace {

// Decodes one UTF-8 sequence at text[i]; returns the code point and advances i, or returns
// nothing for a malformed, overlong or surrogate sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += length;
    return cp;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!decode_utf8(text, i))
            return false;
    return true;
}

// The characters with the Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen_content = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto cp = decode_utf8(text, i);
        if (!cp) {
            ++i; // a stray byte is content, not white space
        }
        if (!cp || !is_white_space(*cp)) {
            if (!seen_content)
                begin = start;
            seen_content = true;
            end = i;
        }
    }
    return seen_content ? text.substr(begin, end - begin) : std::string_view{};
}

std::string path_text(const fs::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
#else
    return path.native();
#endif
}

fs::path path_from_text(std::string_view text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(std::string(text));
#endif
}

struct Metadata {
    std::uint64_t size = 0;
    std::optional<FileTime> write_time;
};

#ifdef _WIN32
// Size and last-write time, following links; nothing when the metadata cannot be read.
std::optional<Metadata> read_metadata(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec)
        return std::nullopt;
    Metadata meta;
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        meta.size = ec ? 0 : size;
    }
    const auto written = fs::last_write_time(path, ec);
    if (!ec) {
        const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
        const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
        meta.write_time = FileTime{
            seconds.count(),
            static_cast<std::int32_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
    }
    return meta;
}
#else
// Size and last-write time of the entry named in the open folder, following links; nothing when
// the metadata cannot be read.
std::optional<Metadata> read_metadata(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, 0) != 0)
        return std::nullopt;
    return Metadata{static_cast<std::uint64_t>(info.st_size),
                    FileTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                             static_cast<std::int32_t>(info.st_mtim.tv_nsec)}};
}
#endif

// Ordering groups: dated entries first, then those whose time could not be read, then those
// written before 1970.
int order_group(const ProjectEntry& entry) {
    if (!entry.write_time)
        return 1;
    return entry.write_time->seconds < 0 ? 2 : 0;
}

template <typename Number> void append_number(std::string& out, Number value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

void append_two_digits(std::string& out, std::int64_t value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

std::string one_decimal(double value, std::string_view unit) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    std::string out(buffer.data(), result.ptr);
    out += unit;
    return out;
}

bool is_leap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Entries named "<stem>.tarv" with a stem of at least one byte: the only ones that are listed,
// and so the only ones worth a stat.
constexpr std::string_view project_suffix = ".tarv";
bool is_project_name(std::string_view name) {
    return name.size() > project_suffix.size() && name.ends_with(project_suffix);
}

// Calls visit(file name, metadata; nothing when unread) for every project entry of the folder.
// An unlistable folder visits nothing; entries listed before a read error are still visited.
template <typename Visit> void for_each_project(const std::string& folder, Visit&& visit) {
#ifdef _WIN32
    std::error_code ec;
    fs::directory_iterator it(path_from_text(folder), ec);
    if (ec)
        return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = path_text(it->path().filename());
        if (is_project_name(name))
            visit(name, read_metadata(it->path()));
    }
#else
    // Each project is stat'ed relative to the open folder, so the folder's path is resolved once
    // and no path is built for the lookup.
    DIR* const dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (is_project_name(entry->d_name))
            visit(std::string_view(entry->d_name), read_metadata(fd, entry->d_name));
    }
    ::closedir(dir);
#endif
}

#ifndef _WIN32
// The folder text joined with a file name, as the folder's path and the name would join.
std::string joined(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}
#endif

} // namespace

void scan_projects(HubData& data) {
    data.projects = {}; // what the last scan found is let go before the folder is read again
    std::vector<ProjectEntry> found;
    for_each_project(data.projects_folder, [&](std::string_view file_name,
                                               const std::optional<Metadata>& meta) {
        const std::string_view stem = file_name.substr(0, file_name.size() - project_suffix.size());
        if (!is_valid_utf8(stem))
            return;

        ProjectEntry entry;
        entry.name = std::string(stem);
#ifdef _WIN32
        entry.path = path_text(path_from_text(data.projects_folder) / path_from_text(file_name));
#else
        entry.path = joined(data.projects_folder, file_name);
#endif
        if (meta) {
            entry.size = meta->size;
            entry.write_time = meta->write_time;
        }
        entry.modified = entry.write_time ? format_modified(*entry.write_time) : "---";
        found.push_back(std::move(entry));
    });

    // Ties go by file name: the paths share the folder text, so comparing them compares the
    // names byte by byte, and the order no longer depends on how the file system lists them.
    std::sort(found.begin(), found.end(), [](const ProjectEntry& a, const ProjectEntry& b) {
        const int ga = order_group(a);
        const int gb = order_group(b);
        if (ga != gb)
            return ga < gb;
        if (ga != 1 && *a.write_time != *b.write_time)
            return *a.write_time > *b.write_time;
        return a.path < b.path;
    });
    data.projects = ProjectScan(std::move(found));
}

std::string format_modified(FileTime time) {
    if (time.seconds < 0)
        return {};
    const std::int64_t s = time.seconds;
    std::int64_t d = s / 86400;
    // Every 400 years have the same number of days, so whole cycles are skipped at once: a file
    // stamped far in the future must not keep the scan counting years.
    constexpr std::int64_t days_per_400_years = 146097;
    std::int64_t year = 1970 + 400 * (d / days_per_400_years);
    d %= days_per_400_years;
    while (d >= (is_leap(year) ? 366 : 365)) {
        d -= is_leap(year) ? 366 : 365;
        ++year;
    }
    static constexpr std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (true) {
        const int length = month_days[month] + (month == 1 && is_leap(year) ? 1 : 0);
        if (d < length)
            break;
        d -= length;
        ++month;
    }
    std::string out;
    out.reserve(16);
    append_two_digits(out, d + 1);
    out += '/';
    append_two_digits(out, month + 1);
    out += '/';
    append_number(out, year);
    out += ' ';
    append_two_digits(out, (s % 86400) / 3600);
    out += ':';
    append_two_digits(out, (s % 3600) / 60);
    return out;
}

std::string format_size(std::uint64_t bytes) {
    if (bytes < 1024) {
        std::string out;
        append_number(out, bytes);
        return out + " B";
    }
    if (bytes < 1024 * 1024)
        return one_decimal(static_cast<double>(bytes) / 1024.0, " KB");
    return one_decimal(static_cast<double>(bytes) / 1048576.0, " MB");
}

std::string project_name_from_input(std::string_view typed) {
    const std::string_view trimmed = trim_white_space(typed);
    return trimmed.empty() ? std::string("projeto") : std::string(trimmed);
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (std::size_t i = 0; i < name.size();) {
        const auto cp = decode_utf8(name, i);
        if (!cp || *cp == '/' || *cp == '\\')
            return false;
        // Control characters (line breaks, tabs, escapes) break shell lines and the editor's
        // script text, whatever the file system allows.
        if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F))
            return false;
#ifdef _WIN32
        if (std::u32string_view(U"<>:\"|?*").find(*cp) != std::u32string_view::npos)
            return false;
#endif
    }
#ifdef _WIN32
    // Windows drops trailing dots and blanks and reserves device names.
    if (name.back() == '.' || name.back() == ' ')
        return false;
#endif
    return true;
}

std::string project_file_bytes(std::string_view name) {
    std::string script = "project \"";
    script += name;
    script += "\" { width 1920 height 1080 fps 30 duration 8 background #1c191e }\n";

    nlohmann::ordered_json file;
    file["versao"] = 1u;
    file["script_text"] = std::move(script);
    file["nos"] = nlohmann::ordered_json::array();
    file["arestas"] = nlohmann::ordered_json::array();
    return file.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Create-new mode: the open fails when anything already has the name, so a file, folder or link
// that appears after the name was chosen is never written through or replaced.
std::FILE* create_new_file(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

// Removes the directory entry itself in one call: a link goes, never what it points to, and a
// folder, even one put in place of a file just now, is refused.
bool remove_entry_itself(const fs::path& path) {
#ifdef _WIN32
    return DeleteFileW(path.c_str()) != 0;
#else
    return ::unlink(path.c_str()) == 0;
#endif
}

} // namespace

CreateResult write_project_file(const HubData& data, std::string_view typed_name,
                                std::string* path_out, std::string* error_out) {
    const std::string name = project_name_from_input(typed_name);
    if (!is_plain_file_name(name))
        return CreateResult::InvalidName;
    const fs::path path = path_from_text(data.projects_folder) / path_from_text(name + ".tarv");
    if (path_out)
        *path_out = path_text(path);

    const auto failed = [&](int error) {
        if (error_out)
            *error_out = path_text(path) + ": " + std::strerror(error);
        return CreateResult::WriteFailed;
    };
    std::FILE* file = create_new_file(path);
    if (!file) {
        const int error = errno;
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec)
            return CreateResult::Exists;
        return failed(error);
    }
    const std::string bytes = project_file_bytes(name);
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0; // a full disk may show only here
    if (!written || !closed) {
        const int error = errno != 0 ? errno : EIO;
        remove_entry_itself(path); // the half-written file is ours alone
        return failed(error);
    }
    return CreateResult::Created;
}

std::string editor_file_name() {
#ifdef _WIN32
    return "Tarvendale.exe";
#else
    return "Tarvendale";
#endif
}

namespace {

// A regular file (a link is followed) that this process may run; a folder or a file without
// execute permission of the editor's name would only make the start fail.
bool is_executable_file(const fs::path& path) {
#ifdef _WIN32
    std::error_code ec;
    return fs::is_regular_file(path, ec);
#else
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
#endif
}

} // namespace

std::string find_editor(const std::optional<fs::path>& executable) {
    const std::string editor = editor_file_name();
    fs::path folder = executable ? executable->parent_path() : fs::path();
    for (int probed = 0; probed < 6; ++probed) {
        for (const char* sub : {"target/debug", "target/release"}) {
            const fs::path candidate = folder / sub / editor;
            if (is_executable_file(candidate))
                return path_text(candidate);
        }
        if (folder.empty())
            break;
        fs::path parent = folder.parent_path();
        if (parent == folder)
            break;
        folder = std::move(parent);
    }
    return editor;
}

bool launch_editor(const std::string& project_path, const EditorLauncher& launcher) {
    const auto executable = launcher.executable_path ? launcher.executable_path() : std::nullopt;
    const std::string program = find_editor(executable);
    if (!launcher.start_detached || !launcher.start_detached(program, project_path))
        return false;
    if (launcher.exit_process)
        launcher.exit_process(0);
    return true;
}

CreateResult create_project(HubData& data, std::string_view typed_name,
                            const EditorLauncher& launcher, std::string* error_out) {
    std::string path;
    const CreateResult result = write_project_file(data, typed_name, &path, error_out);
    if (result == CreateResult::Created && !launch_editor(path, launcher))
        scan_projects(data);
    return result;
}

void delete_project(HubData& data, const std::string& path) {
    const auto& projects = data.projects.entries();
    const bool listed = std::any_of(projects.begin(), projects.end(),
                                    [&](const ProjectEntry& entry) { return entry.path == path; });
    if (listed)
        remove_entry_itself(path_from_text(path)); // a failure leaves the entry, listed again
    scan_projects(data);
}

const std::vector<VersionInfo>& version_history() {
    static const std::vector<VersionInfo> history{
        {"12.5",
         "Hub de Projetos",
         {"Tela inicial com gerenciador de projetos", "Criar, abrir, excluir projetos",
          "Escolha manual da pasta de projetos"}},
        {"12.4",
         "Exportação",
         {"Melhorias no pipeline de exportação", "Ajustes de performance no preview"}},
        {"12.3", "Ícones e UI", {"Novos ícones SVG", "Painel de grupos de nós"}},
        {"12.2", "Timeline", {"Scrub de keyframes", "Loop configurável por trecho"}},
        {"12.1",
         "Editor de Script (DSL)",
         {"Janela de script com exemplos", "Aplicar via Ctrl+Enter"}},
        {"12",
         "Grafo de Nós",
         {"Editor de grafo baseado em nós", "Cenas, formas, textos e canetas"}},
        {"11.9", "Preview em Tempo Real", {"Renderização ao vivo sincronizada"}},
        {"11.8", "Motor Procedural", {"Sistema de ruído e animação paramétrica"}},
        {"10.9", "Primeira Versão Estável", {"Lançamento inicial do Tarvendale"}},
    };
    return history;
}

std::string download_size_text(std::string_view version) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < version.size();) {
        const auto cp = decode_utf8(version, i);
        if (cp) {
            sum += static_cast<std::uint32_t>(*cp);
        } else {
            sum += 0xFFFD; // what the text shows for a malformed byte
            ++i;
        }
    }
    std::string out;
    append_number(out, sum % 40 + 12);
    return out + " MB";
}

void begin_install(HubData& data, const std::string& version) {
    data.install_states[version] = "downloading";
    data.install_progress[version] = 0.0f;
    data.download_sizes[version] = download_size_text(version);
}

void set_install_progress(HubData& data, const std::string& version, float progress) {
    data.install_progress[version] = progress;
}

void set_installing(HubData& data, const std::string& version) {
    data.install_states[version] = "installing";
    data.install_progress[version] = 1.0f;
}

void finish_install(HubData& data, const std::string& version) {
    mark_installed(data, version);
    data.install_states.erase(version);
    data.install_progress.erase(version);
    data.download_sizes.erase(version);
}

void mark_installed(HubData& data, const std::string& version) {
    auto& installed = data.installed_versions;
    if (std::find(installed.begin(), installed.end(), version) == installed.end())
        installed.push_back(version);
}

void uninstall_version(HubData& data, const std::string& version) {
    std::erase(data.installed_versions, version);
}

bool has_uninstalled_versions(const HubData& data) {
    const auto& installed = data.installed_versions;
    return std::any_of(
        version_history().begin(), version_history().end(), [&](const VersionInfo& info) {
            return std::find(installed.begin(), installed.end(), info.version) == installed.end();
        });
}

std::string progress_percent_text(float progress) {
    const float percent = std::nearbyint(progress * 100.0f);
    std::string out;
    append_number(out, static_cast<long long>(percent));
    return out + "%";
}

ProjectRow to_project_row(const ProjectEntry& entry) {
    std::string_view display = entry.name;
    constexpr std::string_view suffix = ".tarv";
    while (display.ends_with(suffix))
        display.remove_suffix(suffix.size());
    return {entry.path, entry.modified, std::string(display), format_size(entry.size)};
}

VersionRow to_version_row(const VersionInfo& info, const HubData& data) {
    VersionRow row;
    row.version = std::string(info.version);
    row.title = std::string(info.title);
    std::string* const changes[] = {&row.change_1, &row.change_2, &row.change_3, &row.change_4};
    for (std::size_t i = 0; i < info.changes.size() && i < 4; ++i)
        *changes[i] = std::string(info.changes[i]);
    row.extra_changes =
        info.changes.size() > 4 ? static_cast<std::int32_t>(info.changes.size() - 4) : 0;

    const std::string& version = row.version;
    if (const auto it = data.install_states.find(version); it != data.install_states.end())
        row.install_state = it->second;
    if (const auto it = data.install_progress.find(version); it != data.install_progress.end())
        row.progress = it->second;
    if (row.install_state == "downloading")
        row.progress_text = progress_percent_text(row.progress);
    if (const auto it = data.download_sizes.find(version); it != data.download_sizes.end())
        row.download_size_text = it->second;
    row.is_current = version == CURRENT_VERSION;
    const auto& installed = data.installed_versions;
    row.installed = std::find(installed.begin(), installed.end(), version) != installed.end();
    return row;
}

ProjectScan::ProjectScan(std::vector<ProjectEntry> entries) : entries_(std::move(entries)) {
    std::vector<ProjectRow> rows;
    rows.reserve(entries_.size());
    for (const ProjectEntry& entry : entries_)
        rows.push_back(to_project_row(entry));
    rows_ = std::move(rows);
}

std::vector<VersionRow> build_version_model(const HubData& data) {
    std::vector<VersionRow> rows;
    rows.reserve(version_history().size());
    for (const VersionInfo& info : version_history())
        rows.push_back(to_version_row(info, data));
    return rows;
}
