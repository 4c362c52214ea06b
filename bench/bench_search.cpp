// One keystroke in the search box with 1,000 projects listed: the window raises searchChanged,
// the handler stores the text and pushes the whole project list again into the shown window.
// The rows are equal, so the model notifies nothing and no card is touched.
#include "hub_app.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void search_keystroke(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path folder =
        fs::temp_directory_path() / ("bench_search." + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        std::ofstream(folder / ("Projeto " + std::to_string(i) + ".tarv")) << "{}";

    HubWindowResult created = hub_window_new();
    if (!created.window) {
        state.SkipWithError(created.error.c_str());
        return;
    }
    const std::shared_ptr<HubWindow> window = std::move(created.window);
    const auto hub_state = std::make_shared<LockedHubData>();
    {
        const std::lock_guard lock(hub_state->mutex);
        hub_state->data.projects_folder = folder.string();
        scan_projects(hub_state->data);
        apply_to_ui(*window, hub_state->data);
    }
    HubServices services;
    services.post = window->poster();
    register_handlers(window, hub_state, services);
    window->quick_window()->show();
    QCoreApplication::processEvents();

    const QString texts[] = {QStringLiteral("c"), QStringLiteral("ce")};
    int i = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(window->quick_window(), "searchChanged",
                                  Q_ARG(QString, texts[i++ & 1]));
        QCoreApplication::processEvents();
    }
    state.SetLabel(std::to_string(window->project_model().rows().size()) + " cards");
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(search_keystroke)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
