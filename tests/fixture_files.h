// Small file-system fixtures for the tests: files with chosen bytes and last-write times.
#pragma once

#include <QtTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    QVERIFY2(out.good(), path.c_str());
}

[[nodiscard]] inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets the last-write time of the entry itself (a link is not followed).
inline void set_write_time(const fs::path& path, std::int64_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    QVERIFY2(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, path.c_str());
}

// The names in the folder, sorted, so a test can see that nothing was added or removed.
[[nodiscard]] inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// True when this process can write into the folder despite its permission bits (as root).
[[nodiscard]] inline bool permissions_are_ignored() {
    return ::geteuid() == 0;
}

} // namespace fixture
