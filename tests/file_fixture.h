// Small file-system fixtures that need no test framework and no Qt, for Linux and Windows:
// temporary folders, files with chosen bytes and last-write times, links where the system makes
// them, and, on Linux, a process that permission bits stop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace test_files {

namespace fs = std::filesystem;

// UTF-8 text as a path and back, by the standard library's own conversion, which the tests hold
// the hub's against. On Linux a path is its bytes, whatever they are.
[[nodiscard]] inline fs::path path(std::string_view utf8) {
#ifdef _WIN32
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(std::string(utf8));
#endif
}
[[nodiscard]] inline std::string text(const fs::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
#else
    return path.native();
#endif
}

// The finest step of a file's time that the system keeps: NTFS counts 100 ns.
#ifdef _WIN32
inline constexpr long finest_time_step_ns = 100;
#else
inline constexpr long finest_time_step_ns = 1;
#endif

[[nodiscard]] inline bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    return !out.fail();
}

[[nodiscard]] inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets the last-write time of the entry itself (a link is not followed).
[[nodiscard]] inline bool set_write_time(const fs::path& path, std::int64_t seconds,
                                         long nanoseconds = 0) {
#ifdef _WIN32
    const HANDLE handle = CreateFileW(
        path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // 100 ns steps since 1601-01-01 00:00:00 UTC.
    const auto ticks = static_cast<std::uint64_t>(seconds * 10'000'000 + nanoseconds / 100 +
                                                  116'444'736'000'000'000);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool set = SetFileTime(handle, nullptr, nullptr, &time) != 0;
    CloseHandle(handle);
    return set;
#else
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
#endif
}

// The names in the folder, sorted, so a test can see that nothing was added or removed.
[[nodiscard]] inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(text(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// A new folder of the system's temporary folder, removed with everything in it when it goes.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = base / ("hub-test-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec))
                path_ = candidate;
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] bool valid() const { return !path_.empty(); }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Makes a symbolic link; false where the system makes none (Windows without the right to, and
// wine, which makes none through the Windows interface).
[[nodiscard]] inline bool make_link(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
    std::error_code ec;
    const DWORD folder = fs::is_directory(target, ec) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    return fs::is_symlink(fs::symlink_status(link, ec));
#else
    std::error_code ec;
    fs::create_symlink(target, link, ec);
    return !ec;
#endif
}

// Whether this system makes links, found out by trying.
[[nodiscard]] inline bool links_can_be_made() {
    static const bool can = [] {
        const TempDir dir;
        return dir.valid() && make_link(dir.path() / "nowhere", dir.path() / "link");
    }();
    return can;
}

// Whether the file system takes a name in other letters for the same name, found out by trying.
[[nodiscard]] inline bool names_ignore_case() {
    static const bool ignored = [] {
        const TempDir dir;
        std::error_code ec;
        return dir.valid() && write_file(dir.path() / "probe", "") &&
               fs::exists(dir.path() / "PROBE", ec);
    }();
    return ignored;
}

#ifndef _WIN32
// Whether permission bits stop this process from entering and writing folders: not as root,
// whose capabilities override them. Found out by trying, in a folder that allows nothing.
[[nodiscard]] inline bool permission_bits_are_ignored() {
    static const bool ignored = [] {
        const TempDir dir;
        const fs::path closed = dir.path() / "closed";
        std::error_code ec;
        if (!dir.valid() || !fs::create_directory(closed, ec))
            return false;
        fs::permissions(closed, fs::perms::none, ec);
        const int listed = ::open(closed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int written =
            ::open((closed / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        for (const int fd : {listed, written})
            if (fd >= 0)
                ::close(fd);
        fs::permissions(closed, fs::perms::owner_all, ec);
        return listed >= 0 || written >= 0;
    }();
    return ignored;
}

// Set in the child that runs a row without capabilities, so that it runs the row itself.
inline constexpr char without_capabilities_variable[] = "HUB_TEST_WITHOUT_CAPABILITIES";
// The child's exit code when the system would not let it give them up.
inline constexpr int capabilities_kept = 125;

// Between fork and exec: gives up every capability, root's power over permission bits among
// them, for good (with no new privileges, running the binary gives none back).
inline void give_up_capabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_capset, &header, none) != 0)
        ::_exit(capabilities_kept);
}

// What the call writes to standard error (file descriptor 2), one string.
template <typename Call> [[nodiscard]] std::string standard_error_of(Call&& call) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(capture);
    return text;
}
#endif

} // namespace test_files
