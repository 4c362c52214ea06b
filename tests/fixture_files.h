// Small file-system fixtures for the tests: files with chosen bytes and last-write times.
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
#include <sys/stat.h>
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

// True when this process can write into the folder despite its permission bits (as root).
[[nodiscard]] inline bool permissions_are_ignored() {
    return ::geteuid() == 0;
}

// As root the permission bits stop nothing, so the current test row runs again in a child of
// this test binary as the user nobody, with a temporary folder of its own that it may write.
// Skips when that user cannot run the binary (setpriv missing, or a folder on its way closed).
inline void run_current_row_as_nobody() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    fs::permissions(dir.path().toStdString(), fs::perms::all | fs::perms::sticky_bit);
    const QString binary = QCoreApplication::applicationFilePath();
    const QStringList as_nobody{"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    QProcess probe;
    probe.start("setpriv", as_nobody + QStringList{"test", "-x", binary});
    if (!probe.waitForFinished(-1) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("running as root, and the user nobody cannot run this test binary");

    QString row = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        row += ':' + QString::fromLatin1(tag);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv", as_nobody + QStringList{binary, row});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // A row that skips as nobody too must not pass here unseen.
    QVERIFY2(!output.contains("SKIP"), output.constData());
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
