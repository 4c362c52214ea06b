/*
 * Runs the simulated install away from the UI thread. start_install marks the version downloading
 * under the shared lock, pushes, then detaches a thread running install_worker. The worker only
 * sleeps and posts closures; each closure, run on the UI thread, applies one state change under
 * the lock and then pushes.
 */
#include "install_worker.h"

#include <thread>

namespace {

// A closure that changes the state under the lock and then pushes it.
template <typename Change> std::function<void()> state_step(InstallContext context, Change change) {
    // The closure holds its own copy of the context, so the shared state lives until the closure
    // has run.
    return [context = std::move(context), change = std::move(change)] {
        {
            const std::lock_guard lock(context.state->mutex);
            change(context.state->data, context.version);
        }
        if (context.push)
            context.push();
    };
}

} // namespace

void install_worker(const InstallContext& context, const PostToUi& post, InstallTiming timing) {
    // When steps is zero or less, no progress is posted and the worker goes straight to
    // installing.
    for (int step = 1; step <= timing.steps; ++step) {
        std::this_thread::sleep_for(timing.step);
        // With 20 steps, step 5 posts 0.25 and step 20 posts exactly 1.0.
        const float progress = static_cast<float>(step) / static_cast<float>(timing.steps);
        post(state_step(context, [progress](HubData& data, const std::string& version) {
            set_install_progress(data, version, progress);
        }));
    }
    post(state_step(context, set_installing));
    std::this_thread::sleep_for(timing.install);
    post(state_step(context, finish_install));
}

void start_install(const InstallContext& context, const PostToUi& post, InstallTiming timing) {
    {
        const std::lock_guard lock(context.state->mutex);
        begin_install(context.state->data, context.version);
    }
    if (context.push)
        context.push();
    // Nobody waits for the worker; the closures it posts keep the state alive.
    std::thread(install_worker, context, post, timing).detach();
}
