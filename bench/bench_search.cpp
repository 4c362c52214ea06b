// One keystroke in the search box with 1,000 and 100,000 projects listed: the window raises
// searchChanged, the handler stores the text and pushes the project list again into the shown
// window. Nothing in the folder changed, so the rows are the ones shown, the model notifies
// nothing and no card is touched.
//
// The application lives for the whole run and each folder's window is made once: the toolkit
// keeps objects of its own (the animation timers among them) beyond an application, and those
// made under one application must not meet the next.
#include "hub_app.h"
#include "window_benchmarks.h"

#include <QApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of that many projects and the shown hub in it.
struct ShownHub {
    fs::path folder;
    std::shared_ptr<HubWindow> window;
    std::string error;

    explicit ShownHub(int count)
        : folder(fs::temp_directory_path() /
                 ("bench_search." + std::to_string(getpid()) + "." + std::to_string(count))) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / ("Projeto " + std::to_string(i) + ".tarv")) << "{}";
        HubWindowResult created = hub_window_new();
        if (!created.window) {
            error = std::move(created.error);
            return;
        }
        window = std::move(created.window);
        const auto state = std::make_shared<LockedHubData>();
        {
            const std::lock_guard lock(state->mutex);
            state->data.projects_folder = folder.string();
            scan_projects(state->data);
            apply_to_ui(*window, state->data);
        }
        HubServices services;
        services.post = window->poster();
        register_handlers(window, state, services);
        window->quick_window()->show();
        QCoreApplication::processEvents();
    }
    ~ShownHub() { fs::remove_all(folder); }
};

std::map<int, std::unique_ptr<ShownHub>>& hubs() {
    static std::map<int, std::unique_ptr<ShownHub>> made;
    return made;
}

ShownHub& hub_with(int count) {
    auto& hub = hubs()[count];
    if (!hub)
        hub = std::make_unique<ShownHub>(count);
    return *hub;
}

void search_keystroke(benchmark::State& state) {
    const ShownHub& hub = hub_with(static_cast<int>(state.range(0)));
    if (!hub.window) {
        state.SkipWithError(hub.error.c_str());
        return;
    }
    const QString texts[] = {QStringLiteral("c"), QStringLiteral("ce")};
    int i = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(hub.window->quick_window(), "searchChanged",
                                  Q_ARG(QString, texts[i++ & 1]));
        QCoreApplication::processEvents();
    }
    state.SetLabel(std::to_string(hub.window->project_model().rows().size()) + " cards");
}

} // namespace

BENCHMARK(search_keystroke)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return run_window_benchmarks(argc, argv, [] { hubs().clear(); });
}
