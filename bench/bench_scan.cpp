// scan_projects against a plain std::filesystem walk that reads the same metadata, over one
// folder of 10,000 project files and 10,000 other files.
#include "hub_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Made once for the whole run and removed at its end.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "bench-scan-XXXXXX").native();
        path_ = ::mkdtemp(pattern.data());
        const auto base = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
        for (int i = 0; i < 10000; ++i) {
            for (const char* extension : {".tarv", ".txt"}) {
                const fs::path file = path_ / ("projeto " + std::to_string(i) + extension);
                std::ofstream(file) << "{}";
                // Spread the times so the ordering has work to do.
                const auto written = base + std::chrono::seconds((i * 7919) % 100000);
                fs::last_write_time(file, std::chrono::file_clock::from_sys(written));
            }
        }
    }
    ~Folder() { fs::remove_all(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const Folder& folder() {
    static const Folder made;
    return made;
}

void scan_projects_20k(benchmark::State& state) {
    HubData data;
    data.projects_folder = folder().path().native();
    for (auto _ : state) {
        scan_projects(data);
        benchmark::DoNotOptimize(data.projects.entries().data());
    }
    state.counters["projects"] = static_cast<double>(data.projects.entries().size());
}

// What any program listing these files must do at least: walk the folder, keep the ".tarv"
// entries, read each one's size and last-write time.
void plain_walk_20k(benchmark::State& state) {
    std::size_t kept = 0;
    for (auto _ : state) {
        std::vector<std::pair<std::uintmax_t, fs::file_time_type>> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder().path())) {
            if (entry.path().extension() != ".tarv")
                continue;
            found.emplace_back(fs::file_size(entry.path()), fs::last_write_time(entry.path()));
        }
        kept = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["projects"] = static_cast<double>(kept);
}

// The floor below both: one readdir and one stat per entry, nothing else.
void stat_walk_20k(benchmark::State& state) {
    std::size_t kept = 0;
    for (auto _ : state) {
        std::vector<std::pair<off_t, timespec>> found;
        DIR* dir = ::opendir(folder().path().c_str());
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (!name.ends_with(".tarv"))
                continue;
            struct stat info {};
            if (::stat((folder().path() / entry->d_name).c_str(), &info) == 0)
                found.emplace_back(info.st_size, info.st_mtim);
        }
        ::closedir(dir);
        kept = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["projects"] = static_cast<double>(kept);
}

} // namespace

BENCHMARK(stat_walk_20k)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_walk_20k)->Unit(benchmark::kMillisecond);
BENCHMARK(scan_projects_20k)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    folder(); // made before the clock starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
