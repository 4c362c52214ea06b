#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "core_test.h"
#include "install_worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stands in for the UI thread's event loop: workers post into it, the test thread runs what
// was posted, in posting order, until it ends the loop.
struct Loop {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    bool ended = false;
    int attempts = 0; // posts tried, dropped ones included
    int dropped = 0;
};

PostToUi poster(const std::shared_ptr<Loop>& loop) {
    return [loop](std::function<void()> closure) {
        const std::lock_guard lock(loop->mutex);
        ++loop->attempts;
        if (loop->ended) {
            ++loop->dropped;
            loop->changed.notify_all();
            return false;
        }
        loop->queue.push_back(std::move(closure));
        loop->changed.notify_all();
        return true;
    };
}

// Generous: a slow machine makes the test slower, never wrong.
constexpr auto patience = 60s;

// Runs posted closures until done() holds; false when the patience runs out first.
bool run_until(Loop& loop, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        std::function<void()> closure;
        {
            std::unique_lock lock(loop.mutex);
            if (!loop.changed.wait_until(lock, deadline, [&] { return !loop.queue.empty(); }))
                return false;
            closure = std::move(loop.queue.front());
            loop.queue.pop_front();
        }
        closure();
    }
    return true;
}

// Ends the loop: what is still queued is dropped, and so is every later post.
void end_loop(Loop& loop) {
    std::deque<std::function<void()>> dropped;
    const std::lock_guard lock(loop.mutex);
    loop.ended = true;
    dropped.swap(loop.queue);
}

// Waits until the workers have tried that many posts, so none outlives its test.
bool wait_for_attempts(Loop& loop, int attempts) {
    std::unique_lock lock(loop.mutex);
    return loop.changed.wait_for(lock, patience, [&] { return loop.attempts >= attempts; });
}

constexpr int posts_per_install = 22; // twenty steps, installing, installed
constexpr InstallTiming tiny{20, 1ms, 1ms};

// The state, a loop, and every push recorded as the version rows it would show.
struct Bench {
    SharedHubData state = std::make_shared<LockedHubData>();
    std::shared_ptr<Loop> loop = std::make_shared<Loop>();
    std::shared_ptr<std::vector<std::vector<VersionRow>>> pushes =
        std::make_shared<std::vector<std::vector<VersionRow>>>();

    InstallContext context(const std::string& version) const {
        return {version, state, [state = state, pushes = pushes] {
                    const std::lock_guard lock(state->mutex);
                    pushes->push_back(build_version_model(state->data));
                }};
    }
    void install(const std::string& version) const {
        start_install(context(version), poster(loop), tiny);
    }
    template <typename F> auto with_data(F f) const {
        const std::lock_guard lock(state->mutex);
        return f(state->data);
    }
    bool idle(const std::string& version) const {
        return with_data([&](const HubData& d) { return !d.install_states.contains(version); });
    }
    bool nothing_under_way() const {
        return with_data([](const HubData& d) {
            return d.install_states.empty() && d.install_progress.empty() &&
                   d.download_sizes.empty();
        });
    }
};

// What a card shows for one version.
struct Shown {
    std::string state;
    std::string percent;
    std::string size;
    bool installed;
    bool operator==(const Shown&) const = default;
};

const VersionRow& row_of(const std::vector<VersionRow>& rows, const std::string& version) {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const VersionRow& r) { return r.version == version; });
}

// The version's rows over all pushes, with repeats (pushes for other versions) folded.
std::vector<Shown> shown_over_time(const std::vector<std::vector<VersionRow>>& pushes,
                                   const std::string& version, std::size_t from = 0) {
    std::vector<Shown> shown;
    for (std::size_t i = from; i < pushes.size(); ++i) {
        const VersionRow& r = row_of(pushes[i], version);
        const Shown s{r.install_state, r.progress_text, r.download_size_text, r.installed};
        if (shown.empty() || !(shown.back() == s))
            shown.push_back(s);
    }
    return shown;
}

// Downloading from 0% to 100% in steps of 5 with the size, installing, then installed.
std::vector<Shown> one_installation(const std::string& size, bool installed_before) {
    std::vector<Shown> shown;
    for (int percent = 0; percent <= 100; percent += 5)
        shown.push_back({"downloading", std::to_string(percent) + "%", size, installed_before});
    shown.push_back({"installing", "", size, installed_before});
    shown.push_back({"idle", "", "", true});
    return shown;
}

} // namespace

// What every other test shortens: twenty steps of 150 ms, each posting its twentieth, and
// 1200 ms of installing, about four seconds in all.
TEST_CASE("the_real_timing_is_twenty_steps_of_150_ms_then_1200_ms") {
    const InstallTiming real;
    CHECK_EQ(real.steps, 20);
    CHECK_EQ(real.step.count(), 150);
    CHECK_EQ(real.install.count(), 1200);
    CHECK_EQ((real.steps * real.step + real.install).count(), 4200);
}

TEST_CASE("installs_one_version") {
    struct Row {
        std::string version;
        std::string size;
    };
    const std::vector<Row> rows{{"12.5", "50 MB"}, {"12.4", "49 MB"}, {"12.3", "48 MB"},
                                {"12.2", "47 MB"}, {"12.1", "46 MB"}, {"12", "31 MB"},
                                {"11.9", "13 MB"}, {"11.8", "12 MB"}, {"10.9", "12 MB"}};
    for (const Row& row : rows) {
        const std::string& version = row.version;
        SUBCASE(version.c_str()) {
            const Bench bench;
            const std::vector<VersionRow> before = bench.with_data(build_version_model);

            bench.install(version);
            CHECK_EQ(bench.pushes->size(), std::size_t(1)); // the handler's own push, at once
            REQUIRE(run_until(*bench.loop, [&] { return bench.idle(version); }));

            // Exactly one push per step, and each one shows the next state.
            REQUIRE_EQ(bench.pushes->size(), std::size_t(1 + posts_per_install));
            CHECK_EQ(shown_over_time(*bench.pushes, version),
                     one_installation(row.size, version == CURRENT_VERSION));
            CHECK_EQ(row_of(bench.pushes->at(1), version).progress, 0.05f);
            CHECK_EQ(row_of(bench.pushes->at(21), version).progress, 1.0f);
            CHECK_EQ(row_of(bench.pushes->back(), version).progress, 0.0f);
            for (const VersionRow& other : bench.pushes->back())
                if (other.version != version)
                    CHECK_EQ(other, row_of(before, other.version));
            CHECK(bench.nothing_under_way());
            REQUIRE(wait_for_attempts(*bench.loop, posts_per_install));
        }
    }
}

TEST_CASE("installs_all_nine_at_once") {
    const Bench bench;
    for (const VersionInfo& info : version_history())
        bench.install(std::string(info.version));
    REQUIRE(run_until(*bench.loop, [&] { return bench.nothing_under_way(); }));

    // The installs started one after the other, each with its own first push.
    for (std::size_t started = 0; started < version_history().size(); ++started) {
        const std::string version(version_history()[started].version);
        CHECK_EQ(shown_over_time(*bench.pushes, version, started),
                 one_installation(download_size_text(version), version == CURRENT_VERSION));
    }
    bench.with_data([](const HubData& d) {
        CHECK_EQ(d.installed_versions.size(), std::size_t(9)); // 12.5 not added twice
        CHECK(!has_uninstalled_versions(d));
    });
    REQUIRE(wait_for_attempts(*bench.loop, 9 * posts_per_install));
}

// Both workers' posts apply in arrival order; the version ends installed once.
TEST_CASE("installs_a_version_already_installing") {
    const Bench bench;
    bench.install("12.4");
    REQUIRE(run_until(*bench.loop, [&] {
        return bench.with_data([](const HubData& d) { return d.install_progress.at("12.4"); }) >=
               0.25f;
    }));
    bench.install("12.4");
    const VersionRow restarted = row_of(bench.pushes->back(), "12.4");
    CHECK_EQ(restarted.install_state, std::string("downloading"));
    CHECK_EQ(restarted.progress_text, std::string("0%"));
    CHECK_EQ(restarted.download_size_text, std::string("49 MB"));

    REQUIRE(run_until(*bench.loop, [&] {
        const std::lock_guard lock(bench.loop->mutex);
        return bench.loop->attempts == 2 * posts_per_install && bench.loop->queue.empty();
    }));
    bench.with_data([](const HubData& d) {
        CHECK_EQ(std::count(d.installed_versions.begin(), d.installed_versions.end(), "12.4"), 1);
    });
    CHECK(bench.nothing_under_way());
    CHECK(row_of(bench.pushes->back(), "12.4").installed);
}

// Uninstalling only takes the version off the list; the installation still ends with it.
TEST_CASE("uninstall_during_an_install") {
    struct Row {
        std::string tag;
        std::string version;
    };
    const std::vector<Row> rows{{"a version not installed", "12.4"},
                                {"the current version, installed", "12.5"}};
    for (const Row& row : rows) {
        const std::string& version = row.version;
        SUBCASE(row.tag.c_str()) {
            const Bench bench;
            bench.install(version);
            REQUIRE(run_until(*bench.loop, [&] {
                return bench.with_data([&](const HubData& d) {
                    return d.install_progress.at(version);
                }) >= 0.5f;
            }));
            bench.with_data([&](HubData& d) { uninstall_version(d, version); });
            const VersionRow during = bench.with_data(
                [&](const HubData& d) { return row_of(build_version_model(d), version); });
            CHECK_EQ(during.install_state, std::string("downloading"));
            CHECK(!during.installed);
            CHECK(bench.with_data(has_uninstalled_versions));

            REQUIRE(run_until(*bench.loop, [&] { return bench.idle(version); }));
            CHECK(row_of(bench.pushes->back(), version).installed);
            REQUIRE(wait_for_attempts(*bench.loop, posts_per_install));
        }
    }
}

// Once the loop has ended, the worker carries on but nothing it posts runs.
TEST_CASE("drops_posts_after_the_loop_ended") {
    const Bench bench;
    bench.install("12.4");
    REQUIRE(run_until(*bench.loop, [&] { return bench.pushes->size() >= 3; }));
    end_loop(*bench.loop);
    const HubData at_end = bench.with_data([](const HubData& d) { return d; });
    const std::size_t pushes_at_end = bench.pushes->size();

    REQUIRE(wait_for_attempts(*bench.loop, posts_per_install));
    CHECK_EQ(bench.pushes->size(), pushes_at_end);
    bench.with_data([&](const HubData& d) {
        CHECK_EQ(d.install_states, at_end.install_states);
        CHECK_EQ(d.install_progress, at_end.install_progress);
        CHECK_EQ(d.installed_versions, at_end.installed_versions);
    });
    const std::lock_guard lock(bench.loop->mutex);
    CHECK(bench.loop->dropped > 0);
    CHECK(bench.loop->queue.empty());
}
