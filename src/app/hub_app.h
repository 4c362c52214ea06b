// The hub's start-up and the handlers that connect the state record to the window.
#pragma once

#include "hub_data.h"
#include "hub_window.h"
#include "install_worker.h"

#include <functional>
#include <optional>
#include <string>

// What the handlers need from outside the process; the real ones open native pickers and start
// programs, tests record instead.
struct HubServices {
    EditorLauncher launcher;
    std::function<std::optional<std::string>()> choose_folder;
    std::function<std::optional<std::string>()> choose_project_file;
    PostToUi post;
    InstallTiming install_timing;
};

// The native pickers, the detached editor start and the immediate exit, posting to the window's
// event loop.
[[nodiscard]] HubServices native_services(const HubWindow& window);

// Adds the five Poppins faces found in the folder (UTF-8 text) to the application's fonts;
// unreadable files are skipped.
void register_fonts(const std::string& folder);

// Pushes the whole state into the window.
void apply_to_ui(HubWindow& window, const HubData& data);

// Pushes the state if the window still exists.
void push_state(const HubWindowWeak& window, const SharedHubData& state);

// Registers one handler per window callback, in the order the window lists them.
void register_handlers(const std::shared_ptr<HubWindow>& window, const SharedHubData& state,
                       const HubServices& services);

struct StartedHub {
    std::shared_ptr<HubWindow> window; // null when it could not be built
    SharedHubData state;
    std::string error;
};

// Everything before the event loop: window, fonts, state with its first scan, first push,
// handlers.
[[nodiscard]] StartedHub start_hub();

// The whole run: window, fonts, state, first push, handlers, event loop. Returns the exit code.
[[nodiscard]] int run_hub();
