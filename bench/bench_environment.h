// What the window benchmarks run in: offscreen unless QT_QPA_PLATFORM says otherwise, and, outside
// a desktop session (no XDG_RUNTIME_DIR), with a runtime folder of their own instead of the
// toolkit's complaint and its shared fallback. Set before the application object exists; the
// processes a benchmark starts inherit both.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class BenchEnvironment {
public:
    BenchEnvironment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (std::getenv("XDG_RUNTIME_DIR"))
            return;
        // mkdtemp makes it readable by its owner alone, as the toolkit demands.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-runtime-XXXXXX").native();
        if (::mkdtemp(pattern.data())) {
            runtime_ = pattern;
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        }
    }
    ~BenchEnvironment() {
        std::error_code ignored;
        if (!runtime_.empty())
            std::filesystem::remove_all(runtime_, ignored);
    }
    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;

private:
    std::filesystem::path runtime_;
};
