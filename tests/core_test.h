// What the core's doctest tests share: values printed in failures, and rows that need permission
// bits to stop them, which as root run in a child that has given up its capabilities.
#pragma once

#include "file_fixture.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace doctest {
template <typename T> struct StringMaker<std::vector<T>> {
    static String convert(const std::vector<T>& values) {
        String out = "{";
        for (std::size_t i = 0; i < values.size(); ++i)
            out += (i ? ", " : "") + toString(values[i]);
        return out + "}";
    }
};
} // namespace doctest

namespace core_test {

// The test case and the rows (subcases) that run now, as doctest's filters name them.
struct RunningRow : doctest::IReporter {
    static inline std::string test_case;
    static inline std::vector<std::string> rows;

    explicit RunningRow(const doctest::ContextOptions&) {}
    void test_case_start(const doctest::TestCaseData& data) override {
        test_case = data.m_name;
        rows.clear();
    }
    void subcase_start(const doctest::SubcaseSignature& signature) override {
        rows.emplace_back(signature.m_name.c_str());
    }
    void subcase_end() override { rows.pop_back(); }
    void report_query(const doctest::QueryData&) override {}
    void test_run_start() override {}
    void test_run_end(const doctest::TestRunStats&) override {}
    void test_case_reenter(const doctest::TestCaseData&) override { rows.clear(); }
    void test_case_exception(const doctest::TestCaseException&) override {}
    void test_case_end(const doctest::CurrentTestCaseStats&) override {}
    void log_assert(const doctest::AssertData&) override {}
    void log_message(const doctest::MessageData&) override {}
    void test_case_skipped(const doctest::TestCaseData&) override {}
};
REGISTER_LISTENER("running_row", 1, RunningRow);

// A row that cannot run says so on a line of its own, which CTest reads as a skip.
inline void skip_row(const std::string& why) {
    std::printf("SKIP: %s\n", why.c_str());
    std::fflush(stdout);
}

#ifndef _WIN32
// Runs the current row again in a child of this test binary without capabilities, the same user
// still, so that the permission bits of the folders it makes stop it as they stop any user. The
// child's result is the row's: it passes, fails or skips here as it did there.
inline void run_current_row_without_capabilities() {
    const std::string test_case = "--test-case=" + RunningRow::test_case;
    const std::string row = "--subcase=" + (RunningRow::rows.empty() ? "" : RunningRow::rows[0]);
    int out[2];
    REQUIRE(::pipe(out) == 0);
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        test_files::give_up_capabilities();
        ::setenv(test_files::without_capabilities_variable, "1", 1);
        const char* const argv[] = {"core-test", test_case.c_str(), row.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool exited = WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == test_files::capabilities_kept)
        return skip_row("permission bits do not stop this process, and the system would not let "
                        "a child give up its capabilities");
    if (const std::size_t skip = ("\n" + output).find("\nSKIP: "); skip != std::string::npos) {
        const std::size_t from = skip + 6;
        return skip_row("in a child: " + output.substr(from, output.find('\n', from) - from));
    }
    // Indented, so that nothing of the child's reads as a line of this test's own.
    std::string indented;
    for (const char c : output)
        indented += c == '\n' ? std::string("\n    ") : std::string(1, c);
    CHECK_MESSAGE((exited && WEXITSTATUS(status) == 0),
                  "in a child without capabilities:\n    " << indented);
}
#endif

// A row that needs permission bits to stop it (a folder that may not be entered or written)
// calls this first, and returns at once when it answers true: the bits do not stop this
// process, and the row has been run in a child that they do stop, with its result; or, in that
// child, even they did not, and the row skips.
[[nodiscard]] inline bool ran_where_permission_bits_count() {
#ifdef _WIN32
    return false;
#else
    if (!test_files::permission_bits_are_ignored())
        return false;
    if (std::getenv(test_files::without_capabilities_variable))
        skip_row("permission bits do not stop this process even without capabilities");
    else
        run_current_row_without_capabilities();
    return true;
#endif
}

} // namespace core_test
