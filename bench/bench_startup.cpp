// Start-up to the first frame, and the peak memory by then, for a projects folder holding
// 0, 1,000, 10,000 and 100,000 project files, side by side in one run; beside them what the
// folder costs anyway (a plain readdir + stat walk of it) and what a bare Qt Quick window of
// the hub's size costs. Then, in each folder, a search keystroke from the key to the next frame
// and bursts of 20 keys typed 20 ms apart, from the last key to the frame that shows them all;
// and with 10,000 projects an install progress step and deleting one project, each from the
// input to the next frame.
//
// Each start-up is a fresh process (this program again, with --child FOLDER) doing what the
// hub does at start-up in that folder: window, fonts, scan, first push, handlers, show. The
// time runs from the parent starting the process to the child reporting its first frame, so
// loading the program and its libraries counts as well. Runs of the folders interleave.
//
//   bench_startup [RUNS]     (default 7; offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench_environment.h"
#include "hub_app.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTimer>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Ends the process at the window's first frame with one line on stdout:
// "<peak resident KiB> <width> <height>".
void report_first_frame(QQuickWindow* window) {
    QObject::connect(window, &QQuickWindow::frameSwapped, [window] {
        std::printf("%ld %d %d\n", peak_kib(), window->width(), window->height());
        std::fflush(stdout);
        std::_Exit(0);
    });
    window->show();
}

// In the child: the hub's own start-up sequence, ended at the first frame.
int run_child(const char* folder) {
    if (chdir(folder) != 0)
        return 2;
    const StartedHub hub = start_hub();
    if (!hub.window) {
        std::fprintf(stderr, "Error: %s\n", hub.error.c_str());
        return 1;
    }
    report_first_frame(hub.window->quick_window());
    return QCoreApplication::exec();
}

// In the child: an empty Qt Quick window of the hub's size, for what the toolkit costs alone.
int run_bare(int argc, char** argv, int width, int height) {
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(width, height);
    report_first_frame(&window);
    return QGuiApplication::exec();
}

// Runs the action and waits for the frame that follows it; the time from the action's start
// to that frame, in milliseconds.
double to_next_frame(QQuickWindow* window, const std::function<void()>& action) {
    QEventLoop loop;
    const auto connection =
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    action();
    // A push that changes nothing on screen draws no frame of its own.
    window->update();
    loop.exec();
    const double elapsed = milliseconds_since(start);
    QObject::disconnect(connection);
    return elapsed;
}

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QQuickItem* item_named(QQuickItem* under, const QString& name) {
    if (under->objectName() == name && under->isVisible())
        return under;
    for (QQuickItem* child : under->childItems())
        if (QQuickItem* found = item_named(child, name))
            return found;
    return nullptr;
}

// The events carry the time they are sent at, as the platform's do: the list ignores a press
// that comes within a double-click of the last one that acted.
void click(QQuickWindow* window, QQuickItem* item) {
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        event.setTimestamp(static_cast<quint64>(now.count()));
        QCoreApplication::sendEvent(window, &event);
    }
}

void type_key(QQuickItem* field, int key, const QString& text) {
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &event);
    }
}

// The shown hub in the folder, as at start-up, and its search field; null when either failed.
struct ShownHub {
    StartedHub hub;
    QQuickWindow* window = nullptr;
    QQuickItem* field = nullptr;
};

ShownHub show_hub(const char* folder) {
    if (chdir(folder) != 0)
        return {};
    ShownHub shown{start_hub()};
    if (!shown.hub.window)
        return {};
    shown.window = shown.hub.window->quick_window();
    QQuickWindow* window = shown.window;
    to_next_frame(window, [window] { window->show(); });
    shown.field = item_named(window->contentItem(), QStringLiteral("SearchField"));
    return shown;
}

// Keys typed `apart` milliseconds apart, as a user types them: each is due at its time whatever
// the hub is doing, and one the hub is too busy to take waits for it, as in the platform's
// queue. The time from the moment the last key was typed to the frame that shows the field with
// every key in it, in milliseconds.
double type_burst(QQuickWindow* window, QQuickItem* field, int keys, int apart) {
    field->setProperty("text", QString());
    settle(100);
    QString typed;
    for (int i = 0; i < keys; ++i)
        typed += QChar(u'a' + i % 26);
    QEventLoop loop;
    const auto start = Clock::now();
    for (int i = 0; i < keys; ++i)
        QTimer::singleShot(i * apart, Qt::PreciseTimer, field, [field, letter = typed.at(i)] {
            type_key(field, Qt::Key_A + (letter.unicode() - u'a'), QString(letter));
        });
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (field->property("text").toString() == typed)
            loop.quit();
    });
    loop.exec();
    QObject::disconnect(connection);
    return milliseconds_since(start) - (keys - 1) * apart;
}

// In the child: the shown hub in the folder, then RUNS keystrokes and BURSTS bursts of 20 keys
// typed 20 ms apart. One line on stdout: "<keystroke ms> <burst ms>", medians.
int run_typing(const char* folder, int runs, int bursts) {
    const ShownHub shown = show_hub(folder);
    if (!shown.field)
        return 3;
    std::vector<double> keystrokes, typed;
    for (int run = 0; run < runs; ++run) {
        keystrokes.push_back(to_next_frame(shown.window, [&] {
            if (run % 2 == 0)
                type_key(shown.field, Qt::Key_9, QStringLiteral("9"));
            else
                type_key(shown.field, Qt::Key_Backspace, QString());
        }));
    }
    for (int burst = 0; burst < bursts; ++burst)
        typed.push_back(type_burst(shown.window, shown.field, 20, 20));
    std::printf("%f %f\n", median(keystrokes), median(typed));
    std::fflush(stdout);
    std::_Exit(0);
}

// In the child: the shown hub in the folder, then RUNS of an install progress step and of a
// delete. One line on stdout: "<progress step ms> <delete ms>", medians.
int run_interact(const char* folder, int runs) {
    const ShownHub shown = show_hub(folder);
    if (!shown.field)
        return 3;
    const StartedHub& hub = shown.hub;
    QQuickWindow* window = shown.window;

    std::vector<double> steps, deletes;
    const std::string version = "12.4";
    for (int run = 0; run < runs; ++run) {
        steps.push_back(to_next_frame(window, [&] {
            {
                const std::lock_guard lock(hub.state->mutex);
                set_install_progress(hub.state->data, version, 0.01f * float(run + 1));
            }
            push_state(hub_window_weak(hub.window), hub.state);
        }));
        QQuickItem* button = item_named(window->contentItem(), QStringLiteral("CardDeleteButton"));
        if (!button)
            return 4;
        const int rows = hub.window->project_model().rowCount();
        deletes.push_back(to_next_frame(window, [&] { click(window, button); }));
        if (hub.window->project_model().rowCount() != rows - 1)
            return 5; // the click deleted nothing: its time would not be a user's
        // Two deletes closer than a double-click would be one double-click.
        settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
    std::printf("%f %f\n", median(steps), median(deletes));
    std::fflush(stdout);
    std::_Exit(0);
}

// Starts this program with the arguments and reads its one line; false when it failed.
bool run_self(const std::string& self, const std::vector<std::string>& arguments,
              double& milliseconds, std::string& line) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(self.c_str(), argv.data());
        std::_Exit(127);
    }
    close(out[1]);
    char buffer[256] = {};
    const ssize_t got = read(out[0], buffer, sizeof buffer - 1);
    milliseconds = milliseconds_since(started);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    line = got > 0 ? std::string(buffer, std::size_t(got)) : std::string();
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What reading the folder costs anyway: every name, and the metadata of each.
double walk_folder(const fs::path& folder) {
    const auto start = Clock::now();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    std::size_t seen = 0;
    std::string path = folder.string() + "/";
    const std::size_t stem = path.size();
    while (const dirent* entry = readdir(dir)) {
        path.resize(stem);
        path += entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0)
            seen += std::size_t(info.st_size >= 0);
    }
    closedir(dir);
    const double elapsed = milliseconds_since(start);
    return seen > 0 ? elapsed : 0;
}

struct Size {
    int projects;
    fs::path folder;
    std::vector<double> times, memory, walks;
    double keystroke = 0, burst = 0;
};

} // namespace

int main(int argc, char** argv) {
    const BenchEnvironment environment;
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return run_child(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--bare") == 0)
        return run_bare(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--interact") == 0)
        return run_interact(argv[2], std::max(1, std::atoi(argv[3])));
    if (argc == 5 && std::strcmp(argv[1], "--typing") == 0)
        return run_typing(argv[2], std::max(1, std::atoi(argv[3])),
                          std::max(1, std::atoi(argv[4])));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string self = fs::canonical("/proc/self/exe").string();

    const fs::path root = fs::temp_directory_path() / ("bench_startup." + std::to_string(getpid()));
    std::vector<Size> sizes;
    for (const int count : {0, 1000, 10000, 100000}) {
        Size size{count, root / std::to_string(count), {}, {}, {}};
        fs::create_directories(size.folder);
        fs::create_directory_symlink(fs::path(HUB_SOURCE_DIR) / "fonts", size.folder / "fonts");
        for (int i = 0; i < count; ++i)
            std::ofstream(size.folder / ("Projeto " + std::to_string(i) + ".tarv")) << "{}";
        sizes.push_back(std::move(size));
    }
    const auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s\n", what.c_str());
        fs::remove_all(root);
        return 1;
    };

    int width = 0, height = 0;
    std::vector<double> bare_times, bare_memory;
    for (int run = 0; run < runs; ++run) {
        for (Size& size : sizes) {
            double milliseconds = 0;
            std::string line;
            if (!run_self(self, {"--child", size.folder.string()}, milliseconds, line))
                return fail("the hub did not start in " + size.folder.string());
            size.times.push_back(milliseconds);
            size.memory.push_back(std::strtod(line.c_str(), nullptr) / 1024.0);
            std::sscanf(line.c_str(), "%*ld %d %d", &width, &height);
            size.walks.push_back(walk_folder(size.folder));
        }
        double milliseconds = 0;
        std::string line;
        if (!run_self(self, {"--bare", std::to_string(width), std::to_string(height)}, milliseconds,
                      line))
            return fail("the bare window did not start");
        bare_times.push_back(milliseconds);
        bare_memory.push_back(std::strtod(line.c_str(), nullptr) / 1024.0);
    }

    const int keystrokes = 2 * runs + 1;
    for (Size& size : sizes) {
        double milliseconds = 0;
        std::string line;
        if (!run_self(self,
                      {"--typing", size.folder.string(), std::to_string(keystrokes),
                       std::to_string(runs)},
                      milliseconds, line))
            return fail("the typing did not run in " + size.folder.string());
        std::sscanf(line.c_str(), "%lf %lf", &size.keystroke, &size.burst);
    }
    double interact_ms = 0;
    std::string interactions;
    const Size& ten_thousand = sizes[2];
    if (!run_self(self, {"--interact", ten_thousand.folder.string(), std::to_string(keystrokes)},
                  interact_ms, interactions))
        return fail("the interactions did not run");
    fs::remove_all(root);

    const double base_time = median(sizes[0].times);
    const double base_memory = median(sizes[0].memory);
    std::printf("median of %d runs, start to first frame (%s)\n", runs, getenv("QT_QPA_PLATFORM"));
    // The fastest runs too: on a busy machine the median carries the other processes' share.
    std::printf("%9s %9s %8s %9s %8s %8s %9s %8s %9s %8s\n", "projects", "frame ms", "× empty",
                "added ms", "walk ms", "× walk", "peak MiB", "× empty", "best ms", "× walk");
    for (const Size& size : sizes) {
        const double t = median(size.times);
        const double m = median(size.memory);
        const double walk = median(size.walks);
        const double fastest = best(size.times);
        const double fastest_walk = best(size.walks);
        std::printf("%9d %9.1f %8.2f %9.1f %8.2f %8.2f %9.1f %8.2f %9.1f %8.2f\n", size.projects, t,
                    t / base_time, t - base_time, walk,
                    size.projects > 0 && walk > 0 ? (t - base_time) / walk : 0.0, m,
                    m / base_memory, fastest,
                    size.projects > 0 && fastest_walk > 0
                        ? (fastest - best(sizes[0].times)) / fastest_walk
                        : 0.0);
    }
    std::printf("bare Qt Quick window %dx%d: %.1f ms, %.1f MiB; empty folder × bare: %.2f time, "
                "%.2f memory\n",
                width, height, median(bare_times), median(bare_memory),
                base_time / median(bare_times), base_memory / median(bare_memory));
    std::printf("typing, median of %d keystrokes from the key to the next frame, and of %d bursts "
                "of 20 keys typed 20 ms apart from the last key to the frame showing all 20\n",
                keystrokes, runs);
    std::printf("%9s %12s %9s\n", "projects", "keystroke ms", "burst ms");
    for (const Size& size : sizes)
        std::printf("%9d %12.2f %9.1f\n", size.projects, size.keystroke, size.burst);
    double step = 0, deletion = 0;
    std::sscanf(interactions.c_str(), "%lf %lf", &step, &deletion);
    std::printf("10000 projects, input to next frame, median of %d: progress step %.2f ms, "
                "delete %.2f ms\n",
                keystrokes, step, deletion);
    return 0;
}
