// Small file-system fixtures for the tests: files with chosen bytes and last-write times, and
// rows that need permission bits to stop the test.
#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fixture {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    QVERIFY2(out.good(), path.c_str());
}

[[nodiscard]] inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets the last-write time of the entry itself (a link is not followed).
inline void set_write_time(const fs::path& path, std::int64_t seconds, long nanoseconds = 0) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    QVERIFY2(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, path.c_str());
}

// The names in the folder, sorted, so a test can see that nothing was added or removed.
[[nodiscard]] inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether permission bits stop this process from entering and writing folders: not as root,
// whose capabilities override them. Found out by trying, in a folder that allows nothing.
[[nodiscard]] inline bool permission_bits_are_ignored() {
    static const bool ignored = [] {
        QTemporaryDir dir;
        const fs::path closed = fs::path(dir.path().toStdString()) / "closed";
        std::error_code ec;
        if (!dir.isValid() || !fs::create_directory(closed, ec))
            return false;
        fs::permissions(closed, fs::perms::none, ec);
        const int listed = ::open(closed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int written =
            ::open((closed / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        for (const int fd : {listed, written})
            if (fd >= 0)
                ::close(fd);
        fs::permissions(closed, fs::perms::owner_all, ec);
        return listed >= 0 || written >= 0;
    }();
    return ignored;
}

// Set in the child that runs a row without capabilities, so that it runs the row itself.
inline constexpr char without_capabilities_variable[] = "HUB_TEST_WITHOUT_CAPABILITIES";
// The child's exit code when the system would not let it give them up.
inline constexpr int capabilities_kept = 125;

// Between fork and exec: gives up every capability, root's power over permission bits among
// them, for good (with no new privileges, running the binary gives none back).
inline void give_up_capabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_capset, &header, none) != 0)
        ::_exit(capabilities_kept);
}

// Runs the current test row again in a child of this test binary without capabilities, the
// same user still, so that the permission bits of the folders it makes stop it as they stop any
// user. The child's result is the row's: it passes, fails or skips here as it did there.
inline void run_current_row_without_capabilities() {
    const QByteArray function = QTest::currentTestFunction();
    const QByteArray tag = QTest::currentDataTag();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(without_capabilities_variable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier(give_up_capabilities);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromUtf8(tag.isNull() ? function : function + ':' + tag)});
    if (!child.waitForStarted(-1))
        QSKIP(qPrintable("permission bits do not stop this process, and a child without "
                         "capabilities could not start: " +
                         child.errorString()));
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    const bool exited = child.exitStatus() == QProcess::NormalExit;
    if (exited && child.exitCode() == capabilities_kept)
        QSKIP("permission bits do not stop this process, and the system would not let a child "
              "give up its capabilities");
    // The child's reason follows "SKIP   : Test::function(tag) " on a line of its own.
    if (const qsizetype skip = output.indexOf("\nSKIP "); skip >= 0) {
        QByteArray line = output.mid(skip + 1, output.indexOf('\n', skip + 1) - skip - 1);
        const QByteArray row = function + '(' + tag + ") ";
        if (const qsizetype at = line.indexOf(row); at >= 0)
            line.remove(0, at + row.size());
        QSKIP(line.prepend("in a child: ").constData());
    }
    // Indented, so that nothing of the child's reads as a line of this test's own.
    QVERIFY2(exited && child.exitCode() == 0, QByteArray(output)
                                                  .prepend("in a child without capabilities:\n")
                                                  .replace('\n', "\n    ")
                                                  .constData());
}

// A case that needs permission bits to stop it (a folder that may not be entered or written)
// calls this first, and returns at once when it answers true: the bits do not stop this
// process, and the row has been run in a child that they do stop, with its result; or, in that
// child, even they did not, and the row skips.
[[nodiscard]] inline bool ran_where_permission_bits_count() {
    if (!permission_bits_are_ignored())
        return false;
    if (qEnvironmentVariableIsSet(without_capabilities_variable))
        [] { QSKIP("permission bits do not stop this process even without capabilities"); }();
    else
        run_current_row_without_capabilities();
    return true;
}

// CTest runs the rows of the cases above as entries of their own, so that one that cannot run
// is reported as skipped rather than passing unseen; it names them ("function:tag", separated
// by "|") in HUB_TEST_ROWS_APART for the test's entry with all its other rows, which leaves
// them out. Adds the row of the current data function unless it is one of those.
template <typename... Values> void permission_row(const char* tag, const Values&... values) {
    const QByteArray row = QByteArray(QTest::currentTestFunction()) + ':' + tag;
    if (!qgetenv("HUB_TEST_ROWS_APART").split('|').contains(row))
        (QTest::newRow(tag) << ... << values);
}

// What the call writes to standard error (file descriptor 2), one string.
template <typename Call> [[nodiscard]] std::string standard_error_of(Call&& call) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(capture);
    return text;
}

} // namespace fixture
