// The file-system fixtures of file_fixture.h for QtTest: a fixture that fails fails the test,
// and rows that need permission bits to stop the test.
#pragma once

#include "file_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

using test_files::capabilities_kept;
using test_files::give_up_capabilities;
using test_files::names_in;
using test_files::permission_bits_are_ignored;
using test_files::read_file;
using test_files::standard_error_of;
using test_files::without_capabilities_variable;

inline void write_file(const fs::path& path, const std::string& bytes) {
    QVERIFY2(test_files::write_file(path, bytes), path.c_str());
}

// Sets the last-write time of the entry itself (a link is not followed).
inline void set_write_time(const fs::path& path, std::int64_t seconds, long nanoseconds = 0) {
    QVERIFY2(test_files::set_write_time(path, seconds, nanoseconds), path.c_str());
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

} // namespace fixture
