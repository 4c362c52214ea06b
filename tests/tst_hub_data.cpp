#include "fixture_files.h"
#include "hub_data.h"

#include <QtTest>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace fixture;

namespace {

enum class Kind { File, Folder, DanglingLink, LinkToFile, LinkToFolder, LinkLoop, Sparse };

// One entry to create in the projects folder. A time of no_time leaves the entry's own time.
constexpr std::int64_t no_time = std::numeric_limits<std::int64_t>::min();
struct Make {
    std::string name;
    Kind kind = Kind::File;
    std::int64_t seconds = no_time;
    std::uint64_t size = 0;
    long nanoseconds = 0;
};

// One expected project; a size of any_size is not checked (a folder's size is the file system's).
constexpr std::uint64_t any_size = std::numeric_limits<std::uint64_t>::max();
struct Listed {
    std::string file_name;
    std::string modified;
    std::uint64_t size = 0;
};

void make_entry(const fs::path& folder, const Make& make) {
    const fs::path path = folder / make.name;
    switch (make.kind) {
    case Kind::File:
        write_file(path, std::string(make.size, 'x'));
        break;
    case Kind::Folder:
        fs::create_directory(path);
        write_file(path / "inside.tarv", "not listed: the scan does not descend");
        break;
    case Kind::DanglingLink:
        fs::create_symlink(folder / "nowhere", path);
        break;
    case Kind::LinkLoop:
        fs::create_symlink(path, path);
        break;
    case Kind::LinkToFile: {
        const fs::path target = folder.parent_path() / (folder.filename().native() + "-target");
        write_file(target, std::string(make.size, 'y'));
        if (make.seconds != no_time)
            set_write_time(target, make.seconds, make.nanoseconds);
        fs::create_symlink(target, path);
        return;
    }
    case Kind::LinkToFolder: {
        const fs::path target = folder.parent_path() / (folder.filename().native() + "-folder");
        fs::create_directory(target);
        write_file(target / "inside.tarv", "kept");
        fs::create_symlink(target, path);
        return;
    }
    case Kind::Sparse: {
        write_file(path, "");
        fs::resize_file(path, make.size);
        break;
    }
    }
    if (make.seconds != no_time)
        set_write_time(path, make.seconds, make.nanoseconds);
}

std::vector<ProjectEntry> scan(const std::string& folder) {
    HubData data;
    data.projects_folder = folder;
    scan_projects(data);
    return data.projects.entries();
}

std::vector<std::string> file_names(const std::vector<ProjectEntry>& projects) {
    std::vector<std::string> names;
    for (const ProjectEntry& entry : projects)
        names.push_back(fs::path(entry.path).filename().native());
    return names;
}

void make_executable(const fs::path& path) {
    write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

// Records what launch_editor asks of the process instead of doing it.
struct RecordedLaunch {
    std::optional<fs::path> executable;
    bool start_succeeds = true;
    std::vector<std::pair<std::string, std::string>> started;
    std::vector<int> exits;

    EditorLauncher launcher() {
        return {[this] { return executable; },
                [this](const std::string& program, const std::string& argument) {
                    started.emplace_back(program, argument);
                    return start_succeeds;
                },
                [this](int code) { exits.push_back(code); }};
    }
};

// A project file as the hub writes it, for a name already escaped as a JSON string body.
std::string file_for_escaped(const std::string& escaped) {
    return "{\n  \"versao\": 1,\n  \"script_text\": \"project \\\"" + escaped +
           "\\\" { width 1920 height 1080 fps 30 duration 8 background #1c191e }\\n\",\n"
           "  \"nos\": [],\n  \"arestas\": []\n}";
}

// Every kind of folder the hub cannot use, side by side in a temporary folder, beside one project
// file that makes the folder itself a good one: `file.tarv` a regular file, `dangling` a link to
// nowhere, `loop` a link to itself, `locked` a folder that may not be entered (holding a
// project), `read-only` a folder that may not be written. The permissions are given back when
// it goes, so that it can be removed.
struct UnusableFolders {
    QTemporaryDir dir;
    const fs::path root{dir.path().toStdString()};
    const std::vector<std::string> names{"dangling", "file.tarv", "locked", "loop", "read-only"};

    UnusableFolders() {
        make_entry(root, {"file.tarv"});
        make_entry(root, {"dangling", Kind::DanglingLink});
        make_entry(root, {"loop", Kind::LinkLoop});
        fs::create_directory(root / "locked");
        make_entry(root / "locked", {"hidden.tarv"});
        fs::permissions(root / "locked", fs::perms::none);
        fs::create_directory(root / "read-only");
        fs::permissions(root / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    }
    ~UnusableFolders() {
        fs::permissions(root / "locked", fs::perms::owner_all);
        fs::permissions(root / "read-only", fs::perms::owner_all);
    }
    UnusableFolders(const UnusableFolders&) = delete;
    UnusableFolders& operator=(const UnusableFolders&) = delete;

    // A row for each folder that can be neither read nor written, named relative to the root;
    // whether the row needs the permission bits to count.
    static void add_rows() {
        QTest::addColumn<std::string>("folder");
        QTest::addColumn<bool>("needs_permissions");
        QTest::newRow("missing") << std::string("missing") << false;
        QTest::newRow("a regular file") << std::string("file.tarv") << false;
        QTest::newRow("below a regular file") << std::string("file.tarv/sub") << false;
        QTest::newRow("a link to nowhere") << std::string("dangling") << false;
        QTest::newRow("a link loop") << std::string("loop") << false;
        permission_row("no permission to enter", std::string("locked"), true);
    }
};

// A row that needs its permission bits to count runs, when they do not stop this process (as
// root), in a child that they do stop; true when it did, and the row is done here.
[[nodiscard]] bool ran_elsewhere_for_permissions(bool needs_permissions) {
    return needs_permissions && ran_where_permission_bits_count();
}

constexpr qint64 t_2020_01_31_1000 = 1580464800;
constexpr qint64 t_2022_06_01_1200 = 1654084800;
constexpr qint64 t_2024_12_15_0900 = 1734253200;
constexpr qint64 t_2150_01_01 = 5680281600;
constexpr qint64 t_1969_07_20_2017 = -14182980;

} // namespace

Q_DECLARE_METATYPE(std::vector<Make>)
Q_DECLARE_METATYPE(std::vector<Listed>)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestHubData : public QObject {
    Q_OBJECT

private slots:
    void formats_modified_times_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("nanoseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("the epoch") << qint64(0) << 0 << "01/01/1970 00:00";
        QTest::newRow("fractions dropped") << qint64(59) << 999999999 << "01/01/1970 00:00";
        QTest::newRow("one second before 1970") << qint64(-1) << 0 << "";
        QTest::newRow("half a second before 1970") << qint64(-1) << 500000000 << "";
        QTest::newRow("1969") << t_1969_07_20_2017 << 0 << "";
        QTest::newRow("leap day of 2000") << qint64(951782430) << 0 << "29/02/2000 00:00";
        QTest::newRow("last minute of 1999") << qint64(946684799) << 0 << "31/12/1999 23:59";
        QTest::newRow("2100 is no leap year") << qint64(4107542400) << 0 << "01/03/2100 00:00";
        QTest::newRow("2400 is one") << qint64(13574608440) << 0 << "29/02/2400 12:34";
        QTest::newRow("hour and minute") << qint64(1700000000) << 0 << "14/11/2023 22:13";
        QTest::newRow("past 32-bit seconds") << qint64(2147483648) << 0 << "19/01/2038 03:14";
        QTest::newRow("year 9999") << qint64(253402300799) << 0 << "31/12/9999 23:59";
        QTest::newRow("far future")
            << qint64(4611686018427387904) << 0 << "19/06/146138514283 07:45";
        QTest::newRow("largest time")
            << std::numeric_limits<qint64>::max() << 0 << "04/12/292277026596 15:30";
    }
    void formats_modified_times() {
        QFETCH(qint64, seconds);
        QFETCH(int, nanoseconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(format_modified({seconds, nanoseconds})), text);
    }

    void formats_sizes_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << quint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << quint64(1024) << "1.0 KB";
        QTest::newRow("halfway goes to even") << quint64(1280) << "1.2 KB";
        QTest::newRow("rounds up") << quint64(1331) << "1.3 KB";
        QTest::newRow("halfway up to even") << quint64(1792) << "1.8 KB";
        QTest::newRow("below a megabyte") << quint64(1048575) << "1024.0 KB";
        QTest::newRow("one megabyte") << quint64(1048576) << "1.0 MB";
        QTest::newRow("past 4 GiB") << quint64(4294967297) << "4096.0 MB";
        QTest::newRow("five gibibytes") << quint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
        QTest::newRow("largest size")
            << std::numeric_limits<quint64>::max() << "17592186044416.0 MB";
    }
    void formats_sizes() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(format_size(bytes)), text);
    }

    void scans_a_folder_data() {
        QTest::addColumn<std::vector<Make>>("entries");
        QTest::addColumn<std::vector<Listed>>("listed");

        QTest::newRow("projects among other files")
            << std::vector<Make>{{"b.tarv", Kind::File, t_2024_12_15_0900, 3},
                                 {"a.tarv", Kind::File, t_2020_01_31_1000, 0},
                                 {"c.TARV", Kind::File, t_2022_06_01_1200},
                                 {".tarv", Kind::File, t_2022_06_01_1200},
                                 {"notes.txt", Kind::File, t_2022_06_01_1200},
                                 {"old.tarv", Kind::Folder, t_2022_06_01_1200}}
            << std::vector<Listed>{{"b.tarv", "15/12/2024 09:00", 3},
                                   {"old.tarv", "01/06/2022 12:00", any_size},
                                   {"a.tarv", "31/01/2020 10:00", 0}};
        QTest::newRow("extension after the last dot only")
            << std::vector<Make>{{"a.tarv.tarv", Kind::File, t_2022_06_01_1200, 1},
                                 {"a.tarv.bak", Kind::File, t_2022_06_01_1200},
                                 {"tarv", Kind::File, t_2022_06_01_1200},
                                 {"a.Tarv", Kind::File, t_2022_06_01_1200},
                                 {"a.tarv ", Kind::File, t_2022_06_01_1200},
                                 {"a.tarvx", Kind::File, t_2022_06_01_1200}}
            << std::vector<Listed>{{"a.tarv.tarv", "01/06/2022 12:00", 1}};
        QTest::newRow("unreadable metadata after every dated entry")
            << std::vector<Make>{{"broken.tarv", Kind::DanglingLink},
                                 {"loop.tarv", Kind::LinkLoop},
                                 {"dated.tarv", Kind::File, t_2020_01_31_1000, 2}}
            << std::vector<Listed>{{"dated.tarv", "31/01/2020 10:00", 2},
                                   {"broken.tarv", "---", 0},
                                   {"loop.tarv", "---", 0}};
        QTest::newRow("links followed")
            << std::vector<Make>{{"linked.tarv", Kind::LinkToFile, t_2022_06_01_1200, 7}}
            << std::vector<Listed>{{"linked.tarv", "01/06/2022 12:00", 7}};
        QTest::newRow("size past 4 GiB")
            << std::vector<Make>{{"big.tarv", Kind::Sparse, t_2022_06_01_1200, 5368709121}}
            << std::vector<Listed>{{"big.tarv", "01/06/2022 12:00", 5368709121}};
        QTest::newRow("before 1970 last, after 2100 first")
            << std::vector<Make>{{"moon.tarv", Kind::File, t_1969_07_20_2017},
                                 {"unknown.tarv", Kind::DanglingLink},
                                 {"mid.tarv", Kind::File, t_2020_01_31_1000},
                                 {"future.tarv", Kind::File, t_2150_01_01}}
            << std::vector<Listed>{{"future.tarv", "01/01/2150 00:00", 0},
                                   {"mid.tarv", "31/01/2020 10:00", 0},
                                   {"unknown.tarv", "---", 0},
                                   {"moon.tarv", "", 0}};
        // The date text starts with the day; ordering by it would put the 31st of an older
        // month before the 15th of a newer one.
        QTest::newRow("newest first by the time, not the text")
            << std::vector<Make>{{"jan2020.tarv", Kind::File, t_2020_01_31_1000},
                                 {"dec2024.tarv", Kind::File, t_2024_12_15_0900},
                                 {"same-minute-later.tarv", Kind::File, t_2024_12_15_0900 + 30},
                                 {"later-nanosecond.tarv", Kind::File, t_2020_01_31_1000, 0, 1}}
            << std::vector<Listed>{{"same-minute-later.tarv", "15/12/2024 09:00", 0},
                                   {"dec2024.tarv", "15/12/2024 09:00", 0},
                                   {"later-nanosecond.tarv", "31/01/2020 10:00", 0},
                                   {"jan2020.tarv", "31/01/2020 10:00", 0}};
        QTest::newRow("names that are not UTF-8 skipped")
            << std::vector<Make>{{"\xff.tarv", Kind::File, t_2022_06_01_1200},
                                 {"cut\xc3.tarv", Kind::File, t_2022_06_01_1200},
                                 {"overlong\xc0\xaf.tarv", Kind::File, t_2022_06_01_1200},
                                 {"surrogate\xed\xa0\x80.tarv", Kind::File, t_2022_06_01_1200},
                                 {"a\xff.b.tarv", Kind::File, t_2022_06_01_1200},
                                 {"animação.tarv", Kind::File, t_2020_01_31_1000},
                                 {"🎬.tarv", Kind::File, t_2024_12_15_0900}}
            << std::vector<Listed>{{"🎬.tarv", "15/12/2024 09:00", 0},
                                   {"animação.tarv", "31/01/2020 10:00", 0}};
        // Created out of order: equal times must not leave the file system's listing order.
        QTest::newRow("equal times by file name, in byte order")
            << std::vector<Make>{{"b.tarv", Kind::File, t_2022_06_01_1200},
                                 {"a.tarv", Kind::File, t_2022_06_01_1200},
                                 {"a.b.tarv", Kind::File, t_2022_06_01_1200},
                                 {"B.tarv", Kind::File, t_2022_06_01_1200},
                                 {"á.tarv", Kind::File, t_2022_06_01_1200},
                                 {"z.tarv", Kind::File, t_2020_01_31_1000}}
            << std::vector<Listed>{
                   {"B.tarv", "01/06/2022 12:00", 0}, {"a.b.tarv", "01/06/2022 12:00", 0},
                   {"a.tarv", "01/06/2022 12:00", 0}, {"b.tarv", "01/06/2022 12:00", 0},
                   {"á.tarv", "01/06/2022 12:00", 0}, {"z.tarv", "31/01/2020 10:00", 0}};
        QTest::newRow("empty folder") << std::vector<Make>{} << std::vector<Listed>{};
    }
    void scans_a_folder() {
        QFETCH(std::vector<Make>, entries);
        QFETCH(std::vector<Listed>, listed);
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "projects";
        fs::create_directory(folder);
        for (const Make& make : entries)
            make_entry(folder, make);

        const std::vector<ProjectEntry> projects = scan(folder.native());
        std::vector<std::string> expected_names;
        for (const Listed& l : listed)
            expected_names.push_back(l.file_name);
        QCOMPARE(file_names(projects), expected_names);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const ProjectEntry& entry = projects[i];
            const Listed& want = listed[i];
            QCOMPARE(entry.path, (folder / want.file_name).native());
            QCOMPARE(entry.name, want.file_name.substr(0, want.file_name.rfind('.')));
            QCOMPARE(entry.modified, want.modified);
            if (want.size != any_size)
                QCOMPARE(entry.size, want.size);
        }
        fs::remove_all(folder); // QTemporaryDir cannot remove names that are not UTF-8
    }

    // Entries that compare equal, in each of the three groups, are ordered by file name, so the
    // list is the same on every file system whatever order its listing returns.
    void orders_ties_by_file_name() {
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        for (const char* name : {"m3.tarv", "m5.tarv", "m1.tarv", "m4.tarv", "m2.tarv"})
            make_entry(folder, {name, Kind::File, t_2022_06_01_1200, 0, 5});
        for (const char* name : {"u2.tarv", "u3.tarv", "u1.tarv"})
            make_entry(folder, {name, Kind::DanglingLink});
        make_entry(folder, {"u0.tarv", Kind::LinkLoop});
        for (const char* name : {"p3.tarv", "p1.tarv", "p2.tarv"})
            make_entry(folder, {name, Kind::File, t_1969_07_20_2017});

        QCOMPARE(file_names(scan(folder.native())),
                 (std::vector<std::string>{"m1.tarv", "m2.tarv", "m3.tarv", "m4.tarv", "m5.tarv",
                                           "u0.tarv", "u1.tarv", "u2.tarv", "u3.tarv", "p1.tarv",
                                           "p2.tarv", "p3.tarv"}));
    }

    void lists_nothing_for_a_folder_it_cannot_read_data() { UnusableFolders::add_rows(); }
    void lists_nothing_for_a_folder_it_cannot_read() {
        QFETCH(std::string, folder);
        QFETCH(bool, needs_permissions);
        if (ran_elsewhere_for_permissions(needs_permissions))
            return;
        const UnusableFolders folders;

        HubData data;
        data.projects_folder = folders.root.native();
        scan_projects(data);
        QCOMPARE(data.projects.entries().size(), std::size_t(1)); // file.tarv, so the switch shows
        data.projects_folder = (folders.root / folder).native();
        scan_projects(data);
        QVERIFY(data.projects.entries().empty());
    }

    void keeps_a_relative_folder_relative_data() {
        QTest::addColumn<std::string>("folder");
        QTest::addColumn<std::string>("path");
        QTest::newRow("the working directory") << std::string(".") << std::string("./a.tarv");
        QTest::newRow("a sub-folder") << std::string("sub") << std::string("sub/a.tarv");
        QTest::newRow("with a trailing slash") << std::string("sub/") << std::string("sub/a.tarv");
    }
    void keeps_a_relative_folder_relative() {
        QFETCH(std::string, folder);
        QFETCH(std::string, path);
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        fs::create_directory(root / "sub");
        make_entry(root, {"a.tarv"});
        make_entry(root / "sub", {"a.tarv"});
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const std::vector<ProjectEntry> projects = scan(folder);
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(projects.size(), std::size_t(1));
        QCOMPARE(projects[0].path, path);
    }

    void writes_the_project_file_bytes_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("plain") << std::string("Cena 1")
                               << std::string(
                                      "{\n"
                                      "  \"versao\": 1,\n"
                                      "  \"script_text\": \"project \\\"Cena 1\\\" { width 1920 "
                                      "height 1080 fps 30 duration 8 background #1c191e }\\n\",\n"
                                      "  \"nos\": [],\n"
                                      "  \"arestas\": []\n"
                                      "}");
        QTest::newRow("double quotes")
            << std::string("Diz \"oi\"") << file_for_escaped("Diz \\\"oi\\\"");
        QTest::newRow("backslashes")
            << std::string("a\\b\\\\") << file_for_escaped("a\\\\b\\\\\\\\");
        QTest::newRow("named control characters")
            << std::string("\b\t\n\f\r") << file_for_escaped("\\b\\t\\n\\f\\r");
        QTest::newRow("other control characters")
            << std::string("\x01\x1f") << file_for_escaped("\\u0001\\u001f");
        QTest::newRow("delete is not escaped") << std::string("\x7f") << file_for_escaped("\x7f");
        QTest::newRow("non-ASCII unescaped")
            << std::string("Animação 🎬") << file_for_escaped("Animação 🎬");
        QTest::newRow("blanks kept") << std::string(" a ") << file_for_escaped(" a ");
    }
    void writes_the_project_file_bytes() {
        QFETCH(std::string, name);
        QFETCH(std::string, bytes);
        QCOMPARE(project_file_bytes(name), bytes);
    }

    void creates_a_project_data() {
        QTest::addColumn<std::string>("typed");
        QTest::addColumn<std::string>("name");
        QTest::addColumn<bool>("editor_starts");
        QTest::newRow("blanks around")
            << std::string("  Minha Cena  ") << std::string("Minha Cena") << true;
        QTest::newRow("empty") << std::string("") << std::string("projeto") << true;
        QTest::newRow("blanks only") << std::string("   ") << std::string("projeto") << true;
        QTest::newRow("line breaks and tabs")
            << std::string("\t\r\n Cena \n") << std::string("Cena") << true;
        QTest::newRow("Unicode white space")
            << std::string("\u3000\u00a0Cena\u2003\u0085") << std::string("Cena") << true;
        QTest::newRow("Unicode white space only")
            << std::string("\u00a0\u2028") << std::string("projeto") << true;
        QTest::newRow("inner blanks kept") << std::string("a  b") << std::string("a  b") << true;
        QTest::newRow("zero width space is no white space")
            << std::string("\u200bz") << std::string("\u200bz") << true;
        QTest::newRow("quotes and emoji")
            << std::string(" Diz \"oi\" 🎬 ") << std::string("Diz \"oi\" 🎬") << true;
        QTest::newRow("a dot inside") << std::string("v1.2") << std::string("v1.2") << true;
        QTest::newRow("the editor does not start")
            << std::string(" Cena ") << std::string("Cena") << false;
    }
    void creates_a_project() {
        QFETCH(std::string, typed);
        QFETCH(std::string, name);
        QFETCH(bool, editor_starts);
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        HubData data;
        data.projects_folder = root.native();
        RecordedLaunch launch;
        launch.start_succeeds = editor_starts;

        QCOMPARE(create_project(data, typed, launch.launcher()), CreateResult::Created);

        const std::string file_name = name + ".tarv";
        QCOMPARE(names_in(root), std::vector<std::string>{file_name});
        QCOMPARE(read_file(root / file_name), project_file_bytes(name));
        QCOMPARE(launch.started.size(), std::size_t(1));
        QCOMPARE(launch.started[0].second, (root / file_name).native());
        if (editor_starts) {
            QCOMPARE(launch.exits, std::vector<int>{0});
            QVERIFY(data.projects.entries().empty()); // the hub ends: no rescan
        } else {
            // The hub goes on, so the new project must be in the list it shows.
            QVERIFY(launch.exits.empty());
            QCOMPARE(file_names(data.projects.entries()), std::vector<std::string>{file_name});
        }
    }

    void writes_nothing_for_a_name_that_is_no_plain_file_name_data() {
        QTest::addColumn<std::string>("typed");
        QTest::newRow("a slash") << std::string("a/b");
        QTest::newRow("an absolute path") << std::string("/tmp/x");
        QTest::newRow("up and out") << std::string("../outside");
        QTest::newRow("a backslash") << std::string("a\\b");
        QTest::newRow("dot") << std::string(".");
        QTest::newRow("dot dot") << std::string("..");
        QTest::newRow("dot dot in blanks") << std::string("  ..  ");
        QTest::newRow("a trailing slash") << std::string("sub/");
        QTest::newRow("a NUL") << std::string("a\0b", 3);
        QTest::newRow("not UTF-8") << std::string("a\xff");
        QTest::newRow("a tab inside") << std::string("a\tb");
        QTest::newRow("a line feed inside") << std::string("a\nb");
        QTest::newRow("a carriage return inside") << std::string(" a\rb ");
        QTest::newRow("an escape") << std::string("\x1b[31mred");
        QTest::newRow("U+0001") << std::string("a\x01");
        QTest::newRow("U+001F") << std::string("\x1f"
                                               "a");
        QTest::newRow("delete") << std::string("a\x7f");
        QTest::newRow("U+0080") << std::string("a\u0080");
        QTest::newRow("next line inside") << std::string("a\u0085b");
        QTest::newRow("U+009B, a terminal's control sequence") << std::string("\u009b"
                                                                              "2J");
        QTest::newRow("U+009F") << std::string("a\u009f");
        // The window hands over half of a character in the three bytes it would have alone.
        QTest::newRow("a lone first half of a character") << std::string("Cena\xed\xa0\xbd");
        QTest::newRow("a lone second half of a character") << std::string("\xed\xb8\x80"
                                                                          "Cena");
        QTest::newRow("a character written as its two halves")
            << std::string("Cena\xed\xa0\xbd\xed\xb8\x80");
    }
    void writes_nothing_for_a_name_that_is_no_plain_file_name() {
        QFETCH(std::string, typed);
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString()) / "projects";
        fs::create_directories(root / "sub");
        HubData data;
        data.projects_folder = root.native();
        RecordedLaunch launch;

        QCOMPARE(write_project_file(data, typed), CreateResult::InvalidName);
        create_project(data, typed, launch.launcher());

        QCOMPARE(names_in(root), std::vector<std::string>{"sub"});
        QVERIFY(names_in(root / "sub").empty());
        QCOMPARE(names_in(root.parent_path()), std::vector<std::string>{"projects"});
        QVERIFY(launch.started.empty());
    }

    void leaves_an_existing_entry_as_it_was_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("a file") << int(Kind::File);
        QTest::newRow("a folder") << int(Kind::Folder);
        QTest::newRow("a link to a file") << int(Kind::LinkToFile);
        QTest::newRow("a link to nowhere") << int(Kind::DanglingLink);
    }
    void leaves_an_existing_entry_as_it_was() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString()) / "projects";
        fs::create_directory(root);
        const fs::path path = root / "Cena.tarv";
        const fs::path target = root.parent_path() / "projects-target";
        if (Kind(kind) == Kind::File)
            write_file(path, "{\"mine\": true}\n");
        else
            make_entry(root, {"Cena.tarv", Kind(kind), t_2020_01_31_1000, 5});
        const bool file = Kind(kind) == Kind::File;
        const std::string before = file ? read_file(path) : std::string();
        const auto before_time = file ? fs::last_write_time(path) : fs::file_time_type();
        HubData data;
        data.projects_folder = root.native();
        RecordedLaunch launch;

        QCOMPARE(write_project_file(data, "  Cena "), CreateResult::Exists);
        create_project(data, "Cena", launch.launcher());

        QVERIFY(launch.started.empty());
        QCOMPARE(names_in(root), std::vector<std::string>{"Cena.tarv"});
        if (file) {
            QCOMPARE(read_file(path), before);
            QCOMPARE(fs::last_write_time(path), before_time);
        }
        if (Kind(kind) == Kind::Folder)
            QCOMPARE(names_in(path), std::vector<std::string>{"inside.tarv"});
        if (Kind(kind) == Kind::DanglingLink)
            QVERIFY(!fs::exists(root / "nowhere")); // nothing written through the link
        if (Kind(kind) == Kind::LinkToFile)
            QCOMPARE(read_file(target), std::string(5, 'y'));
    }

    void starts_nothing_when_the_file_cannot_be_written_data() {
        UnusableFolders::add_rows();
        permission_row("read-only folder", std::string("read-only"), true);
    }
    void starts_nothing_when_the_file_cannot_be_written() {
        QFETCH(std::string, folder);
        QFETCH(bool, needs_permissions);
        if (ran_elsewhere_for_permissions(needs_permissions))
            return;
        const UnusableFolders folders;
        HubData data;
        data.projects_folder = (folders.root / folder).native();
        RecordedLaunch launch;

        QCOMPARE(write_project_file(data, "Cena"), CreateResult::WriteFailed);
        std::string error;
        QCOMPARE(create_project(data, "Cena", launch.launcher(), &error),
                 CreateResult::WriteFailed);

        QVERIFY(launch.started.empty());
        QVERIFY(launch.exits.empty());
        const std::string path = (folders.root / folder / "Cena.tarv").native();
        QVERIFY2(error.starts_with(path + ": ") && error.size() > path.size() + 2, error.c_str());
        QCOMPARE(names_in(folders.root), folders.names);
        QVERIFY(names_in(folders.root / "read-only").empty());
    }

    // The hub lives in <root>/a/b/c/d/e/f/hub; editors are placed below the root.
    void probes_for_the_editor_data() {
        QTest::addColumn<std::vector<std::string>>("editors");
        QTest::addColumn<std::string>("found");
        const std::string hub = "a/b/c/d/e/f/hub/";
        QTest::newRow("none") << std::vector<std::string>{} << std::string();
        QTest::newRow("beside the hub, debug")
            << std::vector<std::string>{hub + "target/debug"} << hub + "target/debug";
        QTest::newRow("beside the hub, release")
            << std::vector<std::string>{hub + "target/release"} << hub + "target/release";
        QTest::newRow("debug before release")
            << std::vector<std::string>{"a/b/c/target/release", "a/b/c/target/debug"}
            << std::string("a/b/c/target/debug");
        QTest::newRow("the nearer folder first")
            << std::vector<std::string>{"a/b/target/debug", "a/b/c/d/target/release"}
            << std::string("a/b/c/d/target/release");
        QTest::newRow("fifth ancestor")
            << std::vector<std::string>{"a/b/target/release"} << std::string("a/b/target/release");
        QTest::newRow("beyond the fifth ancestor")
            << std::vector<std::string>{"a/target/debug"} << std::string();
        QTest::newRow("not in target itself")
            << std::vector<std::string>{"a/b/c/d/e/f/hub"} << std::string();
        QTest::newRow("a folder of that name skipped")
            << std::vector<std::string>{"folder:a/b/c/target/debug", "a/b/c/target/release"}
            << std::string("a/b/c/target/release");
        QTest::newRow("a file that is not executable skipped")
            << std::vector<std::string>{"plain:" + hub + "target/debug", "a/b/target/debug"}
            << std::string("a/b/target/debug");
        QTest::newRow("only bad candidates")
            << std::vector<std::string>{"plain:a/b/c/target/debug", "folder:a/b/c/target/release"}
            << std::string();
    }
    void probes_for_the_editor() {
        QFETCH(std::vector<std::string>, editors);
        QFETCH(std::string, found);
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        fs::create_directories(root / "a/b/c/d/e/f/hub");
        write_file(root / "a/b/c/d/e/f/hub/tarvendale-hub", "");
        // "folder:" places a folder of the editor's name, "plain:" a file without execute bits.
        for (std::string folder : editors) {
            const std::string kind = folder.substr(0, folder.find(':') + 1);
            folder.erase(0, kind.size());
            const fs::path candidate = root / folder / editor_file_name();
            fs::create_directories(root / folder);
            if (kind == "folder:")
                fs::create_directory(candidate);
            else if (kind == "plain:")
                write_file(candidate, "#!/bin/sh\n");
            else
                make_executable(candidate);
        }
        const std::string expected =
            found.empty() ? editor_file_name() : (root / found / editor_file_name()).native();
        QCOMPARE(find_editor(root / "a/b/c/d/e/f/hub/tarvendale-hub"), expected);
    }

    void probes_links_to_the_editor_by_their_target() {
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        fs::create_directories(root / "bin");
        fs::create_directories(root / "target/debug");
        fs::create_directories(root / "target/release");
        make_executable(root / "real-editor");
        fs::create_symlink(root / "nowhere", root / "target/debug" / editor_file_name());
        fs::create_symlink(root / "real-editor", root / "target/release" / editor_file_name());
        QCOMPARE(find_editor(root / "bin/hub"),
                 (root / "target/release" / editor_file_name()).native());
    }

    // Without its own path the hub probes only the working directory's two sub-folders.
    void probes_the_working_directory_without_an_executable_path() {
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        fs::create_directories(root / "target/release");
        make_executable(root / "target/release" / editor_file_name());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const std::string program = find_editor(std::nullopt);
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(program, "target/release/" + editor_file_name());
    }

    void ends_the_hub_only_once_the_editor_started_data() {
        QTest::addColumn<bool>("starts");
        QTest::newRow("started") << true;
        QTest::newRow("start failed") << false;
    }
    void ends_the_hub_only_once_the_editor_started() {
        QFETCH(bool, starts);
        RecordedLaunch launch;
        launch.start_succeeds = starts;
        const std::string argument = " -x \"a b\" 'c'; $(rm -rf /) *.tarv";
        QCOMPARE(launch_editor(argument, launch.launcher()), starts);
        QCOMPARE(launch.started.size(), std::size_t(1));
        QCOMPARE(launch.started[0].first, editor_file_name());
        QCOMPARE(launch.started[0].second, argument);
        QCOMPARE(launch.exits, starts ? std::vector<int>{0} : std::vector<int>{});
    }

    void deletes_only_a_listed_file() {
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString()) / "projects";
        fs::create_directory(root);
        make_entry(root, {"gone.tarv", Kind::File, t_2024_12_15_0900});
        make_entry(root, {"kept.tarv", Kind::File, t_2022_06_01_1200});
        make_entry(root, {"folder.tarv", Kind::Folder, t_2020_01_31_1000});
        make_entry(root, {"link.tarv", Kind::LinkToFile, t_2020_01_31_1000, 4});
        write_file(root.parent_path() / "outside.tarv", "keep");
        HubData data;
        data.projects_folder = root.native();
        scan_projects(data);
        QCOMPARE(data.projects.entries().size(), std::size_t(4));

        delete_project(data, (root / "gone.tarv").native());
        QVERIFY(!fs::exists(root / "gone.tarv"));
        QCOMPARE(file_names(data.projects.entries()),
                 (std::vector<std::string>{"kept.tarv", "folder.tarv", "link.tarv"}));

        // A folder entry stays, with everything in it.
        delete_project(data, (root / "folder.tarv").native());
        QCOMPARE(names_in(root / "folder.tarv"), std::vector<std::string>{"inside.tarv"});
        QCOMPARE(data.projects.entries().size(), std::size_t(3));

        // A link goes, the file it points to stays.
        delete_project(data, (root / "link.tarv").native());
        QVERIFY(!fs::exists(fs::symlink_status(root / "link.tarv")));
        QCOMPARE(read_file(root.parent_path() / "projects-target"), std::string(4, 'y'));

        // Paths the last scan did not list are left alone, however they are spelled.
        write_file(root / "new.tarv", "new");
        for (const fs::path& path : {root / "new.tarv", root / ".." / "outside.tarv",
                                     root.parent_path() / "outside.tarv", root / "kept.tarv/"})
            delete_project(data, path.native());
        QVERIFY(fs::exists(root / "new.tarv"));
        QVERIFY(fs::exists(root.parent_path() / "outside.tarv"));
        QVERIFY(fs::exists(root / "kept.tarv"));
        QCOMPARE(file_names(data.projects.entries()),
                 (std::vector<std::string>{"new.tarv", "kept.tarv", "folder.tarv"}));

        // A listed file that vanished meanwhile: nothing to remove, the rescan drops it.
        fs::remove(root / "new.tarv");
        delete_project(data, (root / "new.tarv").native());
        QCOMPARE(data.projects.entries().size(), std::size_t(2));
    }

    // What the scan listed is removed as the entry itself: a link goes, never what it points
    // to, and a folder, listed or swapped in after the scan, stays with everything in it.
    void deletes_the_entry_itself_data() {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("at_delete");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a link to nowhere") << int(Kind::DanglingLink) << -1 << true;
        QTest::newRow("a link loop") << int(Kind::LinkLoop) << -1 << true;
        QTest::newRow("a link to a file") << int(Kind::LinkToFile) << -1 << true;
        QTest::newRow("a link to a folder") << int(Kind::LinkToFolder) << -1 << true;
        QTest::newRow("a folder") << int(Kind::Folder) << -1 << false;
        QTest::newRow("a file swapped for a folder")
            << int(Kind::File) << int(Kind::Folder) << false;
        QTest::newRow("a file swapped for a link to a folder")
            << int(Kind::File) << int(Kind::LinkToFolder) << true;
    }
    void deletes_the_entry_itself() {
        QFETCH(int, listed);
        QFETCH(int, at_delete);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString()) / "projects";
        fs::create_directory(root);
        const fs::path path = root / "x.tarv";
        make_entry(root, {"x.tarv", Kind(listed), t_2022_06_01_1200, 4});
        make_entry(root, {"kept.tarv", Kind::File, t_2020_01_31_1000});
        HubData data;
        data.projects_folder = root.native();
        scan_projects(data);
        QCOMPARE(data.projects.entries().size(), std::size_t(2));
        if (at_delete >= 0) {
            fs::remove(path);
            make_entry(root, {"x.tarv", Kind(at_delete)});
        }

        delete_project(data, path.native());

        const bool folder = Kind(listed) == Kind::Folder || Kind(at_delete) == Kind::Folder;
        using Names = std::vector<std::string>;
        QCOMPARE(names_in(root), (removed ? Names{"kept.tarv"} : Names{"kept.tarv", "x.tarv"}));
        if (folder)
            QCOMPARE(names_in(path), std::vector<std::string>{"inside.tarv"});
        if (Kind(listed) == Kind::LinkToFile)
            QCOMPARE(read_file(root.parent_path() / "projects-target"), std::string(4, 'y'));
        if (Kind(listed) == Kind::LinkToFolder || Kind(at_delete) == Kind::LinkToFolder)
            QCOMPARE(read_file(root.parent_path() / "projects-folder" / "inside.tarv"),
                     std::string("kept"));
        QCOMPARE(file_names(data.projects.entries()),
                 (removed ? Names{"kept.tarv"} : Names{"x.tarv", "kept.tarv"}));
    }

    void builds_project_rows_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<quint64>("size");
        QTest::addColumn<std::string>("display");
        QTest::addColumn<std::string>("size_text");
        QTest::newRow("plain") << std::string("Cena") << quint64(1331) << std::string("Cena")
                               << std::string("1.3 KB");
        QTest::newRow("double extension")
            << std::string("a.tarv") << quint64(0) << std::string("a") << std::string("0 B");
        QTest::newRow("triple extension")
            << std::string("a.tarv.tarv") << quint64(0) << std::string("a") << std::string("0 B");
        QTest::newRow("other case kept")
            << std::string("a.TARV") << quint64(0) << std::string("a.TARV") << std::string("0 B");
        QTest::newRow("only the extension")
            << std::string(".tarv") << quint64(0) << std::string() << std::string("0 B");
    }
    void builds_project_rows() {
        QFETCH(std::string, name);
        QFETCH(quint64, size);
        QFETCH(std::string, display);
        QFETCH(std::string, size_text);
        const ProjectEntry entry{name, "./" + name + ".tarv", "---", size, std::nullopt};
        const ProjectRow row = to_project_row(entry);
        QCOMPARE(row.path, entry.path);
        QCOMPARE(row.modified_text, std::string("---"));
        QCOMPARE(row.display_name, display);
        QCOMPARE(row.size_text, size_text);
    }

    // The scan builds the card rows with the entries it found, so the rows always show them, and
    // every push until the next scan hands over those very rows; a rescan builds its own.
    void a_scan_holds_the_rows_of_what_it_found() {
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        make_entry(root, {"b.tarv", Kind::File, t_2024_12_15_0900});
        make_entry(root, {"a.tarv", Kind::Sparse, t_2022_06_01_1200, 2048});
        HubData data;
        data.projects_folder = root.native();
        scan_projects(data);
        std::vector<ProjectRow> expected;
        for (const ProjectEntry& entry : data.projects.entries())
            expected.push_back(to_project_row(entry));
        QCOMPARE(expected.size(), std::size_t(2));
        const ProjectRows pushed = data.projects.rows();
        QCOMPARE(pushed.get(), expected);
        QVERIFY(data.projects.rows().same_as(pushed));

        make_entry(root, {"c.tarv", Kind::File, t_2020_01_31_1000});
        scan_projects(data);
        QVERIFY(!data.projects.rows().same_as(pushed));
        QCOMPARE(data.projects.rows().get().size(), std::size_t(3));
        QCOMPARE(data.projects.rows().get().back().display_name, std::string("c"));
    }

    void holds_the_version_history_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<std::string>("version");
        QTest::addColumn<std::string>("title");
        QTest::addColumn<std::vector<std::string>>("changes");
        using C = std::vector<std::string>;
        QTest::newRow("12.5") << 0 << std::string("12.5") << std::string("Hub de Projetos")
                              << C{"Tela inicial com gerenciador de projetos",
                                   "Criar, abrir, excluir projetos",
                                   "Escolha manual da pasta de projetos"};
        QTest::newRow("12.4") << 1 << std::string("12.4") << std::string("Exportação")
                              << C{"Melhorias no pipeline de exportação",
                                   "Ajustes de performance no preview"};
        QTest::newRow("12.3") << 2 << std::string("12.3") << std::string("Ícones e UI")
                              << C{"Novos ícones SVG", "Painel de grupos de nós"};
        QTest::newRow("12.2") << 3 << std::string("12.2") << std::string("Timeline")
                              << C{"Scrub de keyframes", "Loop configurável por trecho"};
        QTest::newRow("12.1") << 4 << std::string("12.1") << std::string("Editor de Script (DSL)")
                              << C{"Janela de script com exemplos", "Aplicar via Ctrl+Enter"};
        QTest::newRow("12") << 5 << std::string("12") << std::string("Grafo de Nós")
                            << C{"Editor de grafo baseado em nós",
                                 "Cenas, formas, textos e canetas"};
        QTest::newRow("11.9") << 6 << std::string("11.9") << std::string("Preview em Tempo Real")
                              << C{"Renderização ao vivo sincronizada"};
        QTest::newRow("11.8") << 7 << std::string("11.8") << std::string("Motor Procedural")
                              << C{"Sistema de ruído e animação paramétrica"};
        QTest::newRow("10.9") << 8 << std::string("10.9") << std::string("Primeira Versão Estável")
                              << C{"Lançamento inicial do Tarvendale"};
    }
    // The first push: only the current version installed, nothing under way.
    void holds_the_version_history() {
        QFETCH(int, at);
        QFETCH(std::string, version);
        QFETCH(std::string, title);
        QFETCH(std::vector<std::string>, changes);
        QTemporaryDir dir;
        HubData data;
        data.projects_folder = dir.path().toStdString();
        scan_projects(data);
        const std::vector<VersionRow> rows = build_version_model(data);
        QCOMPARE(rows.size(), std::size_t(9));
        const VersionRow& row = rows[std::size_t(at)];
        QCOMPARE(row.version, version);
        QCOMPARE(row.title, title);
        changes.resize(4);
        QCOMPARE((std::vector<std::string>{row.change_1, row.change_2, row.change_3, row.change_4}),
                 changes);
        QCOMPARE(row.extra_changes, 0);
        QCOMPARE(row.install_state, std::string("idle"));
        QCOMPARE(row.progress, 0.0f);
        QCOMPARE(row.progress_text, std::string());
        QCOMPARE(row.download_size_text, std::string());
        QCOMPARE(row.is_current, version == "12.5");
        QCOMPARE(row.installed, version == "12.5");
        QVERIFY(has_uninstalled_versions(data));
    }

    void counts_changes_beyond_four() {
        const VersionInfo info{"9", "t", {"1", "2", "3", "4", "5", "6"}};
        const VersionRow row = to_version_row(info, HubData());
        QCOMPARE(row.change_4, std::string("4"));
        QCOMPARE(row.extra_changes, 2);
    }

    void knows_when_every_version_is_installed() {
        HubData data;
        for (const VersionInfo& info : version_history())
            mark_installed(data, std::string(info.version));
        mark_installed(data, "12.5");
        QCOMPARE(data.installed_versions.size(), std::size_t(9));
        QVERIFY(!has_uninstalled_versions(data));
        uninstall_version(data, "12");
        QVERIFY(has_uninstalled_versions(data));
        uninstall_version(data, "12"); // nothing left to remove
        mark_installed(data, "12");
        QVERIFY(!has_uninstalled_versions(data));
        uninstall_version(data, "12.5");
        QVERIFY(has_uninstalled_versions(data));
        QVERIFY(!to_version_row(version_history()[0], data).installed);
        QVERIFY(to_version_row(version_history()[0], data).is_current);
    }

    void writes_progress_as_a_whole_percentage_data() {
        QTest::addColumn<float>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0f << "0%";
        QTest::newRow("first step") << 1.0f / 20.0f << "5%";
        QTest::newRow("third step") << 3.0f / 20.0f << "15%";
        QTest::newRow("halfway down to even") << 0.125f << "12%";
        QTest::newRow("halfway up to even") << 0.375f << "38%";
        QTest::newRow("end") << 1.0f << "100%";
    }
    void writes_progress_as_a_whole_percentage() {
        QFETCH(float, progress);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(progress_percent_text(progress)), text);
    }
};

QTEST_GUILESS_MAIN(TestHubData)
#include "tst_hub_data.moc"
