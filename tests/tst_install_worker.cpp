#include "install_worker.h"

#include <QtTest>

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

Q_DECLARE_METATYPE(std::string)

class TestInstallWorker : public QObject {
    Q_OBJECT

private slots:
    // What every other test shortens: twenty steps of 150 ms, each posting its twentieth, and
    // 1200 ms of installing, about four seconds in all.
    void the_real_timing_is_twenty_steps_of_150_ms_then_1200_ms() {
        const InstallTiming real;
        QCOMPARE(real.steps, 20);
        QCOMPARE(real.step.count(), 150);
        QCOMPARE(real.install.count(), 1200);
        QCOMPARE((real.steps * real.step + real.install).count(), 4200);
    }

    void installs_one_version_data() {
        QTest::addColumn<std::string>("version");
        QTest::addColumn<std::string>("size");
        QTest::newRow("12.5") << std::string("12.5") << std::string("50 MB");
        QTest::newRow("12.4") << std::string("12.4") << std::string("49 MB");
        QTest::newRow("12.3") << std::string("12.3") << std::string("48 MB");
        QTest::newRow("12.2") << std::string("12.2") << std::string("47 MB");
        QTest::newRow("12.1") << std::string("12.1") << std::string("46 MB");
        QTest::newRow("12") << std::string("12") << std::string("31 MB");
        QTest::newRow("11.9") << std::string("11.9") << std::string("13 MB");
        QTest::newRow("11.8") << std::string("11.8") << std::string("12 MB");
        QTest::newRow("10.9") << std::string("10.9") << std::string("12 MB");
    }
    void installs_one_version() {
        QFETCH(std::string, version);
        QFETCH(std::string, size);
        const Bench bench;
        const std::vector<VersionRow> before = bench.with_data(build_version_model);

        bench.install(version);
        QCOMPARE(bench.pushes->size(), std::size_t(1)); // the handler's own push, at once
        QVERIFY(run_until(*bench.loop, [&] { return bench.idle(version); }));

        // Exactly one push per step, and each one shows the next state.
        QCOMPARE(bench.pushes->size(), std::size_t(1 + posts_per_install));
        QCOMPARE(shown_over_time(*bench.pushes, version),
                 one_installation(size, version == CURRENT_VERSION));
        QCOMPARE(row_of(bench.pushes->at(1), version).progress, 0.05f);
        QCOMPARE(row_of(bench.pushes->at(21), version).progress, 1.0f);
        QCOMPARE(row_of(bench.pushes->back(), version).progress, 0.0f);
        for (const VersionRow& other : bench.pushes->back())
            if (other.version != version)
                QCOMPARE(other, row_of(before, other.version));
        QVERIFY(bench.nothing_under_way());
        QVERIFY(wait_for_attempts(*bench.loop, posts_per_install));
    }

    void installs_all_nine_at_once() {
        const Bench bench;
        for (const VersionInfo& info : version_history())
            bench.install(std::string(info.version));
        QVERIFY(run_until(*bench.loop, [&] { return bench.nothing_under_way(); }));

        // The installs started one after the other, each with its own first push.
        for (std::size_t started = 0; started < version_history().size(); ++started) {
            const std::string version(version_history()[started].version);
            QCOMPARE(shown_over_time(*bench.pushes, version, started),
                     one_installation(download_size_text(version), version == CURRENT_VERSION));
        }
        bench.with_data([](const HubData& d) {
            QCOMPARE(d.installed_versions.size(), std::size_t(9)); // 12.5 not added twice
            QVERIFY(!has_uninstalled_versions(d));
        });
        QVERIFY(wait_for_attempts(*bench.loop, 9 * posts_per_install));
    }

    // Both workers' posts apply in arrival order; the version ends installed once.
    void installs_a_version_already_installing() {
        const Bench bench;
        bench.install("12.4");
        QVERIFY(run_until(*bench.loop, [&] {
            return bench.with_data(
                       [](const HubData& d) { return d.install_progress.at("12.4"); }) >= 0.25f;
        }));
        bench.install("12.4");
        const VersionRow restarted = row_of(bench.pushes->back(), "12.4");
        QCOMPARE(restarted.install_state, std::string("downloading"));
        QCOMPARE(restarted.progress_text, std::string("0%"));
        QCOMPARE(restarted.download_size_text, std::string("49 MB"));

        QVERIFY(run_until(*bench.loop, [&] {
            const std::lock_guard lock(bench.loop->mutex);
            return bench.loop->attempts == 2 * posts_per_install && bench.loop->queue.empty();
        }));
        bench.with_data([](const HubData& d) {
            QCOMPARE(std::count(d.installed_versions.begin(), d.installed_versions.end(), "12.4"),
                     1);
        });
        QVERIFY(bench.nothing_under_way());
        QVERIFY(row_of(bench.pushes->back(), "12.4").installed);
    }

    void uninstall_during_an_install_data() {
        QTest::addColumn<std::string>("version");
        QTest::newRow("a version not installed") << std::string("12.4");
        QTest::newRow("the current version, installed") << std::string("12.5");
    }
    // Uninstalling only takes the version off the list; the installation still ends with it.
    void uninstall_during_an_install() {
        QFETCH(std::string, version);
        const Bench bench;
        bench.install(version);
        QVERIFY(run_until(*bench.loop, [&] {
            return bench.with_data(
                       [&](const HubData& d) { return d.install_progress.at(version); }) >= 0.5f;
        }));
        bench.with_data([&](HubData& d) { uninstall_version(d, version); });
        const VersionRow during = bench.with_data(
            [&](const HubData& d) { return row_of(build_version_model(d), version); });
        QCOMPARE(during.install_state, std::string("downloading"));
        QVERIFY(!during.installed);
        QVERIFY(bench.with_data(has_uninstalled_versions));

        QVERIFY(run_until(*bench.loop, [&] { return bench.idle(version); }));
        QVERIFY(row_of(bench.pushes->back(), version).installed);
        QVERIFY(wait_for_attempts(*bench.loop, posts_per_install));
    }

    // Once the loop has ended, the worker carries on but nothing it posts runs.
    void drops_posts_after_the_loop_ended() {
        const Bench bench;
        bench.install("12.4");
        QVERIFY(run_until(*bench.loop, [&] { return bench.pushes->size() >= 3; }));
        end_loop(*bench.loop);
        const HubData at_end = bench.with_data([](const HubData& d) { return d; });
        const std::size_t pushes_at_end = bench.pushes->size();

        QVERIFY(wait_for_attempts(*bench.loop, posts_per_install));
        QCOMPARE(bench.pushes->size(), pushes_at_end);
        bench.with_data([&](const HubData& d) {
            QCOMPARE(d.install_states, at_end.install_states);
            QCOMPARE(d.install_progress, at_end.install_progress);
            QCOMPARE(d.installed_versions, at_end.installed_versions);
        });
        const std::lock_guard lock(bench.loop->mutex);
        QVERIFY(bench.loop->dropped > 0);
        QVERIFY(bench.loop->queue.empty());
    }
};

QTEST_GUILESS_MAIN(TestInstallWorker)
#include "tst_install_worker.moc"
