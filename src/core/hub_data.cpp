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
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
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

#ifdef _WIN32
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 as UTF-8; a lone half of a pair becomes U+FFFD, or, when exact, makes the result
// nothing. NTFS keeps any sequence of 16-bit units as a name, pairs or not.
std::optional<std::string> utf8_from_utf16(std::wstring_view text, bool exact) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (exact)
                return std::nullopt;
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}
#endif

struct Metadata {
    std::uint64_t size = 0;
    std::optional<FileTime> write_time;
};

#ifdef _WIN32
// A FILETIME counts 100 ns steps from 1601-01-01 00:00:00 UTC.
FileTime file_time(const FILETIME& time) {
    constexpr std::int64_t ticks_per_second = 10'000'000;
    constexpr std::int64_t ticks_to_1970 = 116'444'736'000'000'000;
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime));
    const std::int64_t since_1970 = ticks - ticks_to_1970;
    std::int64_t seconds = since_1970 / ticks_per_second;
    std::int64_t rest = since_1970 % ticks_per_second;
    if (rest < 0) {
        rest += ticks_per_second;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest * 100)};
}

std::uint64_t file_size(DWORD high, DWORD low) {
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// Opens the entry for reading its attributes, or its bytes too, following links; a folder opens
// as well.
HANDLE open_followed(const fs::path& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Size and last-write time as the folder's listing gave them: the time to 100 ns and over its
// whole range, where the C runtime's stat gives whole seconds and nothing before 1970. A link
// (a reparse point) is followed to what it names; nothing when that cannot be read.
std::optional<Metadata> read_metadata(const WIN32_FIND_DATAW& found, const fs::path& path) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return Metadata{file_size(found.nFileSizeHigh, found.nFileSizeLow),
                        file_time(found.ftLastWriteTime)};
    }
    const HANDLE handle = open_followed(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!read)
        return std::nullopt;
    return Metadata{file_size(info.nFileSizeHigh, info.nFileSizeLow),
                    file_time(info.ftLastWriteTime)};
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
    // One listing call gives each entry's name, size and time, as readdir and stat do together:
    // only links cost a call of their own. A name that is not valid UTF-16 is left out, as a
    // name that is not valid UTF-8 is elsewhere.
    if (folder.empty())
        return;
    const fs::path folder_path = path_from_utf8(folder);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW((folder_path / L"*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const auto name = utf8_from_utf16(found.cFileName, true);
        if (name && is_project_name(*name))
            visit(std::string_view(*name), read_metadata(found, folder_path / found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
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

} // namespace

fs::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decode_utf8(text, i);
        if (!decoded)
            ++i;
        const char32_t cp = decoded.value_or(0xFFFD);
        if (cp >= 0x10000) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(cp));
        }
    }
    return fs::path(std::move(wide));
#else
    return fs::path(std::string(text));
#endif
}

std::string utf8_from_path(const fs::path& path) {
#ifdef _WIN32
    return *utf8_from_utf16(path.native(), false);
#else
    return path.native();
#endif
}

std::optional<std::string> exact_utf8_from_path(const fs::path& path) {
#ifdef _WIN32
    return utf8_from_utf16(path.native(), true);
#else
    if (!is_valid_utf8(path.native()))
        return std::nullopt;
    return path.native();
#endif
}

std::string join_path(std::string_view folder, std::string_view name) {
#ifdef _WIN32
    return utf8_from_path(path_from_utf8(folder) / path_from_utf8(name));
#else
    // As the folder's path and the name would join, without building either.
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
#endif
}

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
        entry.path = join_path(data.projects_folder, file_name);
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

#ifdef _WIN32
namespace {

// Windows opens the device, not a file, for a name whose part before the first dot, trailing
// blanks dropped, is one it keeps for a device, in any letter case: CON, PRN, AUX, NUL, COM0 to
// COM9 and LPT0 to LPT9 (also with the digits ¹ ² ³), CONIN$ and CONOUT$. So NUL.txt and
// "com1 .tarv" are devices too.
bool is_device_name(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$")
        return true;
    if (!base.starts_with("COM") && !base.starts_with("LPT"))
        return false;
    const std::string_view digit = std::string_view(base).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\u00b9" ||
           digit == "\u00b2" || digit == "\u00b3";
}

} // namespace
#endif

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
    // Windows drops trailing dots and blanks, and keeps device names.
    if (name.back() == '.' || name.back() == ' ' || is_device_name(name))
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

// Removes the directory entry itself in one call: a link goes, never what it points to, and a
// folder, even one put in place of a file just now, is refused.
bool remove_entry_itself(const fs::path& path) {
#ifdef _WIN32
    return DeleteFileW(path.c_str()) != 0;
#else
    return ::unlink(path.c_str()) == 0;
#endif
}

// Create-new mode: the open fails when anything already has the name, so a file, folder or link
// that appears after the name was chosen is never written through or replaced.
std::FILE* create_new_file(const fs::path& path) {
#ifdef _WIN32
    // The C runtime's fopen ignores the "x" of "wbx" and would overwrite; its exclusive open is
    // _O_EXCL, the system's CREATE_NEW, which a name in another letter case also refuses.
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* const file = _fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        _close(fd);
        remove_entry_itself(path); // created just now, and empty
        errno = error;
    }
    return file;
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

} // namespace

CreateResult write_project_file(const HubData& data, std::string_view typed_name,
                                std::string* path_out, std::string* error_out) {
    const std::string name = project_name_from_input(typed_name);
    if (!is_plain_file_name(name))
        return CreateResult::InvalidName;
    const fs::path path = path_from_utf8(data.projects_folder) / path_from_utf8(name + ".tarv");
    if (path_out)
        *path_out = utf8_from_path(path);

    const auto failed = [&](int error) {
        if (error_out)
            *error_out = utf8_from_path(path) + ": " + std::strerror(error);
        return CreateResult::WriteFailed;
    };
    std::FILE* file = create_new_file(path);
    if (!file) {
        const int error = errno;
        std::error_code ec;
        if (error == EEXIST ||
            (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec))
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

std::string find_editor(const std::optional<std::string>& executable) {
    const std::string editor = editor_file_name();
    fs::path folder = executable ? path_from_utf8(*executable).parent_path() : fs::path();
    for (int probed = 0; probed < 6; ++probed) {
        for (const char* sub : {"target/debug", "target/release"}) {
            const fs::path candidate = folder / sub / editor;
            if (is_executable_file(candidate))
                return utf8_from_path(candidate);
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

SmallFile read_small_file(const std::string& path, std::uint64_t limit) {
    SmallFile file;
    // Reads up to one byte past the limit, which tells a file that grew since its size was
    // read; the buffer starts at that size and grows only with such a file.
    const auto read_all = [&](std::uint64_t size, auto&& read_some) {
        std::string bytes(static_cast<std::size_t>(std::min(size, limit) + 1), '\0');
        std::size_t filled = 0;
        while (true) {
            if (filled == bytes.size()) {
                if (filled > limit)
                    break;
                bytes.resize(
                    static_cast<std::size_t>(std::min<std::uint64_t>(2 * filled, limit + 1)));
            }
            const long long got = read_some(bytes.data() + filled, bytes.size() - filled);
            if (got < 0)
                return;
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled > limit) {
            file.status = SmallFile::Status::TooLarge;
            return;
        }
        bytes.resize(filled);
        file.bytes = std::move(bytes);
        file.status = SmallFile::Status::Read;
    };
#ifdef _WIN32
    // A device name opens the device, so what was opened is asked what it is before a read.
    const HANDLE handle = open_followed(path_from_utf8(path), GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE)
        return file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file.status = SmallFile::Status::NotRegular;
    } else if (file_size(info.nFileSizeHigh, info.nFileSizeLow) > limit) {
        file.status = SmallFile::Status::TooLarge;
    } else {
        read_all(file_size(info.nFileSizeHigh, info.nFileSizeLow),
                 [&](char* into, std::size_t size) -> long long {
                     DWORD got = 0;
                     const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
                     return ReadFile(handle, into, asked, &got, nullptr) ? got : -1;
                 });
    }
    CloseHandle(handle);
#else
    // Checked before the open, so a device is never opened, and again on the open file, so an
    // entry swapped in between cannot block (O_NONBLOCK) or balloon (fstat and the read limit).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return file;
    if (!S_ISREG(info.st_mode)) {
        file.status = SmallFile::Status::NotRegular;
        return file;
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        file.status = SmallFile::Status::TooLarge;
        return file;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        file.status = SmallFile::Status::NotRegular;
    else
        read_all(static_cast<std::uint64_t>(info.st_size),
                 [&](char* into, std::size_t size) -> long long {
                     ssize_t got;
                     while ((got = ::read(fd, into, size)) < 0 && errno == EINTR) {
                     }
                     return got;
                 });
    ::close(fd);
#endif
    return file;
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
        remove_entry_itself(path_from_utf8(path)); // a failure leaves the entry, listed again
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
