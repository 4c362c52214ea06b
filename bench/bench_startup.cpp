// Start-up to the first frame, and the peak memory by then, for a projects folder holding
// 0, 1,000 and 10,000 project files, side by side in one run.
//
// Each measurement is a fresh process (this program again, with --child FOLDER) doing what the
// hub does at start-up in that folder: window, fonts, scan, first push, handlers, show. The
// time runs from the parent starting the process to the child reporting its first frame, so
// loading the program and its libraries counts as well. Runs of the three folders interleave.
//
//   bench_startup [RUNS]     (default 7; offscreen unless QT_QPA_PLATFORM says otherwise)
#include "hub_app.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// In the child: the hub's own start-up sequence, ended at the first frame with one line on
// stdout, "<peak resident KiB>".
int run_child(const char* folder) {
    if (chdir(folder) != 0)
        return 2;
    const StartedHub hub = start_hub();
    if (!hub.window) {
        std::fprintf(stderr, "Error: %s\n", hub.error.c_str());
        return 1;
    }
    const std::shared_ptr<HubWindow>& window = hub.window;
    QObject::connect(window->quick_window(), &QQuickWindow::frameSwapped, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(0);
    });
    window->quick_window()->show();
    return QCoreApplication::exec();
}

struct Sample {
    double milliseconds;
    double megabytes;
};

bool measure(const std::string& self, const fs::path& folder, Sample& sample) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self.c_str(), self.c_str(), "--child", folder.c_str(), nullptr);
        std::_Exit(127);
    }
    close(out[1]);
    char line[64] = {};
    const ssize_t got = read(out[0], line, sizeof line - 1);
    const auto reported = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    sample.milliseconds = std::chrono::duration<double, std::milli>(reported - started).count();
    sample.megabytes = std::strtod(line, nullptr) / 1024.0;
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return run_child(argv[2]);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string self = fs::canonical("/proc/self/exe").string();

    const fs::path root = fs::temp_directory_path() / ("bench_startup." + std::to_string(getpid()));
    const std::vector<int> counts = {0, 1000, 10000};
    std::vector<fs::path> folders;
    for (const int count : counts) {
        const fs::path folder = root / std::to_string(count);
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(HUB_SOURCE_DIR) / "fonts", folder / "fonts");
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / ("Projeto " + std::to_string(i) + ".tarv")) << "{}";
        folders.push_back(folder);
    }

    std::vector<std::vector<double>> times(counts.size()), memory(counts.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            Sample sample{};
            if (!measure(self, folders[i], sample)) {
                std::fprintf(stderr, "the hub did not start in %s\n", folders[i].c_str());
                fs::remove_all(root);
                return 1;
            }
            times[i].push_back(sample.milliseconds);
            memory[i].push_back(sample.megabytes);
        }
    }
    fs::remove_all(root);

    const double base_time = median(times[0]);
    const double base_memory = median(memory[0]);
    std::printf("median of %d runs, start to first frame (%s)\n", runs, getenv("QT_QPA_PLATFORM"));
    std::printf("%8s %12s %8s %14s %8s\n", "projects", "time ms", "× empty", "peak RSS MiB",
                "× empty");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double t = median(times[i]);
        const double m = median(memory[i]);
        std::printf("%8d %12.1f %8.2f %14.1f %8.2f\n", counts[i], t, t / base_time, m,
                    m / base_memory);
    }
    return 0;
}
