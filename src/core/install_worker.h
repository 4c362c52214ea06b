// The simulated installation's worker thread: it only sleeps and posts closures to the UI thread.
#pragma once

#include "hub_data.h"

#include <chrono>
#include <functional>
#include <string>

// The real timing: twenty download steps of 150 ms, then 1200 ms of installing.
struct InstallTiming {
    int steps = 20;
    std::chrono::milliseconds step{150};
    std::chrono::milliseconds install{1200};

    bool operator==(const InstallTiming&) const = default;
};

// Hands a closure to the UI thread's event loop; false when the loop has ended and the closure
// was dropped.
using PostToUi = std::function<bool(std::function<void()>)>;

struct InstallContext {
    std::string version;
    SharedHubData state;
    // Pushes the state into the window if it still exists; runs on the UI thread only.
    std::function<void()> push;
};

// The worker's body: the download steps, the install phase and the end, each posted.
void install_worker(const InstallContext& context, const PostToUi& post, InstallTiming timing);

// Marks the version downloading, pushes, and starts a detached worker for it.
void start_install(const InstallContext& context, const PostToUi& post, InstallTiming timing);
