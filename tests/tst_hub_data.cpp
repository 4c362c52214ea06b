/*
 * Tests the hub's data layer as tables of rows: it formats times, sizes and progress, scans a
 * projects folder and orders it, checks names and writes project bytes on creation, probes for and
 * launches the editor, deletes entries, reads small files and keeps the version history. Each
 * subcase builds its own files under a TempDir, points a fresh HubData or a path at them, calls
 * one hub function and compares the result with its row. make_entry is the shared builder of
 * folder contents. RecordedLaunch stands in for the process, so nothing really starts or exits.
 * Rows that need symbolic links, permission bits or execute bits step aside where the system lacks
 * them.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "core_test.h"
#include "hub_data.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using core_test::ran_where_permission_bits_count;
using test_files::names_in;
using test_files::path;
using test_files::read_file;
using test_files::TempDir;
using test_files::text;

namespace {

// The seven shapes of entry that make_entry can build. Four of them are symbolic links, as is_link
// tells, and rows built on those are dropped or skipped where links cannot be made.
enum class Kind { File, Folder, DanglingLink, LinkToFile, LinkToFolder, LinkLoop, Sparse };

// True only for the four kinds that make_entry creates with make_link. File, Folder and Sparse are
// real entries, so their rows run everywhere.
bool is_link(Kind kind) {
    return kind == Kind::DanglingLink || kind == Kind::LinkToFile || kind == Kind::LinkToFolder ||
           kind == Kind::LinkLoop;
}

// Each of the three wrappers turns a false return from the test_files helper into a failed
// REQUIRE. That ends the current subcase at once, with the offending path as its message, so later
// checks never run on a half-built folder.
void write_file(const fs::path& file, const std::string& bytes) {
    REQUIRE_MESSAGE(test_files::write_file(file, bytes), text(file));
}

// A nanoseconds value of 0 sets the time to the whole second.
void set_write_time(const fs::path& file, std::int64_t seconds, long nanoseconds = 0) {
    REQUIRE_MESSAGE(test_files::set_write_time(file, seconds, nanoseconds), text(file));
}

void make_link(const fs::path& target, const fs::path& link) {
    REQUIRE_MESSAGE(test_files::make_link(target, link), text(link));
}

// A row that makes links runs where the system makes them; elsewhere it says so and is done.
[[nodiscard]] bool links_are_missing_for(bool needs_links) {
    // Returns false when the row needs no links or links can be made, so callers skip the row only
    // on true. The message leaves a note in the output for the row that did not run.
    if (!needs_links || test_files::links_can_be_made())
        return false;
    MESSAGE("this system makes no symbolic links: the row does not apply");
    return true;
}

// One entry to create in the projects folder. A time of no_time leaves the entry's own time.
constexpr std::int64_t no_time = std::numeric_limits<std::int64_t>::min();
// Rows brace-initialise this by position: {name}, {name, kind}, {name, kind, seconds, size}, and
// the fraction comes last, after size. size is the byte count for File, for Sparse and for the
// target of LinkToFile. The other kinds ignore it.
struct Make {
    std::string name;
    Kind kind = Kind::File;
    std::int64_t seconds = no_time;
    std::uint64_t size = 0;
    // Added to seconds when the write time is set. It is ignored when seconds is no_time, because
    // no time is set then.
    long nanoseconds = 0;
};

// One expected project; a size of any_size is not checked (a folder's size is the file system's).
constexpr std::uint64_t any_size = std::numeric_limits<std::uint64_t>::max();
// file_name is the expected last path component. modified is the exact text the entry must show:
// the rows expect "---" for a time that cannot be read and an empty text for a time before 1970.
struct Listed {
    std::string file_name;
    std::string modified;
    std::uint64_t size = 0;
};

// Creates one entry named make.name in folder and then, for most kinds, sets its write time. The
// two kinds that link to something return early. LinkToFile puts the size and the time on its
// target, the file the "links followed" row expects the scan to report through the link.
// LinkToFolder sets no time at all.
void make_entry(const fs::path& folder, const Make& make) {
    const fs::path entry = folder / path(make.name);
    switch (make.kind) {
    case Kind::File:
        write_file(entry, std::string(make.size, 'x'));
        break;
    case Kind::Folder:
        fs::create_directory(entry);
        // The inner file lets tests check two things: that a scan does not descend into the
        // folder, and that creating or deleting over the folder leaves its content in place.
        write_file(entry / "inside.tarv", "not listed: the scan does not descend");
        break;
    case Kind::DanglingLink:
        // folder/nowhere is never created, so the link dangles. One test checks that it is still
        // absent after a refused create.
        make_link(folder / "nowhere", entry);
        break;
    case Kind::LinkLoop:
        // A link whose target is itself: resolving it never ends, so its status cannot be read
        // through it.
        make_link(entry, entry);
        break;
    case Kind::LinkToFile: {
        // The target sits beside the folder, named <folder>-target, so a scan of folder lists only
        // the link. Tests later read dir/projects-target to confirm that the file behind the link
        // survived.
        fs::path target = folder;
        target += "-target";
        write_file(target, std::string(make.size, 'y'));
        if (make.seconds != no_time)
            set_write_time(target, make.seconds, make.nanoseconds);
        make_link(target, entry);
        return;
    }
    case Kind::LinkToFolder: {
        // Like the file target, the folder target lies outside the scanned folder, as
        // <folder>-folder. Its inside.tarv holds "kept" so a test can prove nothing was removed
        // through the link.
        fs::path target = folder;
        target += "-folder";
        fs::create_directory(target);
        write_file(target / "inside.tarv", "kept");
        make_link(target, entry);
        return;
    }
    case Kind::Sparse: {
        // The file is made empty and then resized, so a file of several gigabytes needs little
        // real disk space where the file system keeps sparse files. resize_file extends the file
        // with zero bytes.
        write_file(entry, "");
        fs::resize_file(entry, make.size);
        break;
    }
    }
    // Reached by File, Folder, Sparse, DanglingLink and LinkLoop. The two kinds that point at a
    // real target returned above.
    if (make.seconds != no_time)
        set_write_time(entry, make.seconds, make.nanoseconds);
}

// Runs scan_projects on a fresh HubData aimed at folder and returns a copy of the list it built.
// Because each call starts from empty state, nothing carries over from one row to the next.
std::vector<ProjectEntry> scan(const std::string& folder) {
    HubData data;
    data.projects_folder = folder;
    scan_projects(data);
    return data.projects.entries();
}

// Reduces each entry's path to its last component, keeping list order, so a single equality checks
// both which entries are listed and their order.
std::vector<std::string> file_names(const std::vector<ProjectEntry>& projects) {
    std::vector<std::string> names;
    for (const ProjectEntry& entry : projects)
        names.push_back(text(path(entry.path).filename()));
    return names;
}

// Paths the hub gives as text and the tests build are compared as paths: on Windows both
// separators, "/" and "\", separate.
bool same_path(const std::string& given, const fs::path& expected) {
    return path(given) == expected;
}

// Writes a one-line shell script and gives the owner read, write and execute bits. This is the
// form the editor probe accepts. The "plain:" rows make the same file without these bits.
void make_executable(const fs::path& file) {
    write_file(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms::owner_all);
}

// Records what launch_editor asks of the process instead of doing it.
struct RecordedLaunch {
    // Returned by the launcher's executable callback. No test in this file assigns it, so it stays
    // empty.
    std::optional<std::string> executable;
    // What the start callback reports, so a test can choose whether the editor "starts" or fails.
    bool start_succeeds = true;
    // Every program and argument pair that the start callback received, in call order.
    std::vector<std::pair<std::string, std::string>> started;
    // Every exit code asked for. The tests expect {0} after a successful start and nothing
    // otherwise.
    std::vector<int> exits;

    // Builds an EditorLauncher from three lambdas, each capturing this. The RecordedLaunch must
    // outlive every call made through the launcher. Each test keeps it as a local in the same
    // subcase that calls create_project or launch_editor, which satisfies this.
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
    // escaped goes unchanged between the escaped quotes of the script_text value. The rest matches
    // the "plain" row's bytes exactly, so each escaping row differs from the plain one only in the
    // name.
    return "{\n  \"versao\": 1,\n  \"script_text\": \"project \\\"" + escaped +
           "\\\" { width 1920 height 1080 fps 30 duration 8 background #1c191e }\\n\",\n"
           "  \"nos\": [],\n  \"arestas\": []\n}";
}

// A row of a folder that can be neither read nor written, named relative to the root; whether
// the row needs the permission bits or links to count.
struct UnusableFolder {
    // Used as the subcase name.
    std::string tag;
    // Built from root with "/" separators. Some values name nothing or pass through a regular
    // file.
    std::string folder;
    // Set only on the "locked" row, which is compiled only outside Windows.
    bool needs_permissions = false;
    bool needs_links = false;
};

// Every kind of folder the hub cannot use, side by side in a temporary folder, beside one project
// file that makes the folder itself a good one: `file.tarv` a regular file, `dangling` a link to
// nowhere, `loop` a link to itself, `locked` a folder that may not be entered (holding a
// project), `read-only` a folder that may not be written. The permissions are given back when
// it goes, so that it can be removed. Links are made where the system makes them.
struct UnusableFolders {
    TempDir dir;
    const fs::path root{dir.path()};
    std::vector<std::string> names{"file.tarv", "locked", "read-only"};

    // root gets file.tarv, so a scan of root itself lists exactly one project. locked receives
    // hidden.tarv before its bits are cleared, because nothing can be created inside once its
    // permissions are none. Link entries and the longer names list are added only where links can
    // be made.
    UnusableFolders() {
        make_entry(root, {"file.tarv"});
        if (test_files::links_can_be_made()) {
            make_entry(root, {"dangling", Kind::DanglingLink});
            make_entry(root, {"loop", Kind::LinkLoop});
            names = {"dangling", "file.tarv", "locked", "loop", "read-only"};
        }
        fs::create_directory(root / "locked");
        make_entry(root / "locked", {"hidden.tarv"});
        // With no bits, the owner can neither list nor enter the folder, so hidden.tarv cannot be
        // seen where permission bits count.
        fs::permissions(root / "locked", fs::perms::none);
        fs::create_directory(root / "read-only");
        // Read and execute without write: the folder can be listed and entered, but nothing can be
        // created in it.
        fs::permissions(root / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Gives the owner every bit back on both folders. Members are destroyed after this body runs,
    // so dir removes folders whose bits are already restored.
    ~UnusableFolders() {
        fs::permissions(root / "locked", fs::perms::owner_all);
        fs::permissions(root / "read-only", fs::perms::owner_all);
    }
    // Copying is refused, so exactly one object restores the permissions for one set of folders.
    UnusableFolders(const UnusableFolders&) = delete;
    UnusableFolders& operator=(const UnusableFolders&) = delete;

    // Permission bits mean nothing on Windows: the rows that need them are left out there.
    static std::vector<UnusableFolder> rows() {
        // "missing" is never created, and "file.tarv/sub" passes through a regular file. The link
        // rows set needs_links as the fourth field; "locked" sets needs_permissions as the third.
        // read-only is absent here because it can be listed; only the write test adds it.
        std::vector<UnusableFolder> rows{{"missing", "missing"},
                                         {"a regular file", "file.tarv"},
                                         {"below a regular file", "file.tarv/sub"},
                                         {"a link to nowhere", "dangling", false, true},
                                         {"a link loop", "loop", false, true}};
#ifndef _WIN32
        rows.push_back({"no permission to enter", "locked", true});
#endif
        return rows;
    }
};

// A row that needs its permission bits to count runs, when they do not stop this process (as
// root), in a child that they do stop; true when it did, and the row is done here.
[[nodiscard]] bool ran_elsewhere_for_permissions(bool needs_permissions) {
    return needs_permissions && ran_where_permission_bits_count();
}

// Runs the working directory's part of a case in the folder, and goes back.
template <typename Part> void in_folder(const fs::path& folder, Part&& part) {
    // Relative paths that the hub receives inside part resolve against folder. The previous
    // working directory, which is process-wide, is restored afterwards so later cases see the one
    // they started with.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    part();
    fs::current_path(previous);
}

// Seconds since 1970, each named by the date and time it stands for. The expected texts in the
// rows read them as UTC. The last constant is negative, which puts it before 1970.
constexpr std::int64_t t_2020_01_31_1000 = 1580464800;
constexpr std::int64_t t_2022_06_01_1200 = 1654084800;
constexpr std::int64_t t_2024_12_15_0900 = 1734253200;
constexpr std::int64_t t_2150_01_01 = 5680281600;
constexpr std::int64_t t_2400_01_01 = 13569465600;
constexpr std::int64_t t_1969_07_20_2017 = -14182980;

// Where case is ignored, "B.tarv" is "b.tarv": an upper-case name that sorts first in byte order
// and last without case stands in for it there.
#ifdef _WIN32
const std::string upper_name = "C.tarv";
#else
// In byte order every upper-case ASCII letter comes before every lower-case one, so "B.tarv" sorts
// ahead of "a.tarv". Without case it would sort between "a" and "b".
const std::string upper_name = "B.tarv";
#endif

} // namespace

// Times show as day/month/year hours:minutes. The fraction is dropped, not rounded: 59 s plus
// 999999999 ns still reads 00:00. Any time before 1970, even half a second before, gives an empty
// text. The last rows check that years beyond 9999, up to the largest int64 second, are written in
// full with no cap.
TEST_CASE("formats_modified_times") {
    struct Row {
        std::string tag;
        std::int64_t seconds;
        std::int32_t nanoseconds;
        std::string text;
    };
    const std::vector<Row> rows{
        {"the epoch", 0, 0, "01/01/1970 00:00"},
        {"fractions dropped", 59, 999999999, "01/01/1970 00:00"},
        {"one second before 1970", -1, 0, ""},
        {"half a second before 1970", -1, 500000000, ""},
        {"1969", t_1969_07_20_2017, 0, ""},
        {"leap day of 2000", 951782430, 0, "29/02/2000 00:00"},
        {"last minute of 1999", 946684799, 0, "31/12/1999 23:59"},
        {"2100 is no leap year", 4107542400, 0, "01/03/2100 00:00"},
        {"2400 is one", 13574608440, 0, "29/02/2400 12:34"},
        {"hour and minute", 1700000000, 0, "14/11/2023 22:13"},
        {"past 32-bit seconds", 2147483648, 0, "19/01/2038 03:14"},
        {"year 9999", 253402300799, 0, "31/12/9999 23:59"},
        {"far future", 4611686018427387904, 0, "19/06/146138514283 07:45"},
        {"largest time", std::numeric_limits<std::int64_t>::max(), 0, "04/12/292277026596 15:30"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            // format_modified takes seconds and nanoseconds together as one brace-built value.
            CHECK(format_modified({row.seconds, row.nanoseconds}) == row.text);
        }
    }
}

TEST_CASE("formats_sizes") {
    struct Row {
        std::string tag;
        std::uint64_t bytes;
        std::string text;
    };
    const std::vector<Row> rows{
        {"zero", 0, "0 B"},
        {"below a kilobyte", 1023, "1023 B"},
        {"one kilobyte", 1024, "1.0 KB"},
        {"halfway goes to even", 1280, "1.2 KB"},
        {"rounds up", 1331, "1.3 KB"},
        {"halfway up to even", 1792, "1.8 KB"},
        {"below a megabyte", 1048575, "1024.0 KB"},
        {"one megabyte", 1048576, "1.0 MB"},
        {"past 4 GiB", 4294967297, "4096.0 MB"},
        {"five gibibytes", std::uint64_t(5) * 1024 * 1024 * 1024, "5120.0 MB"},
        {"largest size", std::numeric_limits<std::uint64_t>::max(), "17592186044416.0 MB"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            CHECK(format_size(row.bytes) == row.text);
        }
    }
}

// Each row fills a fresh dir/projects and compares the scan's list with listed, in order. A name
// is kept only when its part after the last dot is exactly lower-case "tarv" with something before
// that dot; folders count, but are not entered. The order is newest time first, then entries whose
// time cannot be read ("---"), then times before 1970 (empty text), with ties broken by file name
// in byte order.
TEST_CASE("scans_a_folder") {
    struct Row {
        std::string tag;
        std::vector<Make> entries;
        std::vector<Listed> listed;
    };
    // The finest step of write time the file system keeps. later-step.tarv is newer than
    // jan2020.tarv by exactly that step.
    const long step = test_files::finest_time_step_ns;
    std::vector<Row> rows{
        {"projects among other files",
         {{"b.tarv", Kind::File, t_2024_12_15_0900, 3},
          {"a.tarv", Kind::File, t_2020_01_31_1000, 0},
          {"c.TARV", Kind::File, t_2022_06_01_1200},
          {".tarv", Kind::File, t_2022_06_01_1200},
          {"notes.txt", Kind::File, t_2022_06_01_1200},
          {"old.tarv", Kind::Folder, t_2022_06_01_1200}},
         {{"b.tarv", "15/12/2024 09:00", 3},
          {"old.tarv", "01/06/2022 12:00", any_size},
          {"a.tarv", "31/01/2020 10:00", 0}}},
        {"extension after the last dot only",
         {{"a.tarv.tarv", Kind::File, t_2022_06_01_1200, 1},
          {"a.tarv.bak", Kind::File, t_2022_06_01_1200},
          {"tarv", Kind::File, t_2022_06_01_1200},
          {"a.Tarv", Kind::File, t_2022_06_01_1200},
          {"a.tarv ", Kind::File, t_2022_06_01_1200},
          {"a.tarvx", Kind::File, t_2022_06_01_1200}},
         {{"a.tarv.tarv", "01/06/2022 12:00", 1}}},
        {"unreadable metadata after every dated entry",
         {{"broken.tarv", Kind::DanglingLink},
          {"loop.tarv", Kind::LinkLoop},
          {"dated.tarv", Kind::File, t_2020_01_31_1000, 2}},
         {{"dated.tarv", "31/01/2020 10:00", 2},
          {"broken.tarv", "---", 0},
          {"loop.tarv", "---", 0}}},
        {"links followed",
         {{"linked.tarv", Kind::LinkToFile, t_2022_06_01_1200, 7}},
         {{"linked.tarv", "01/06/2022 12:00", 7}}},
        {"size past 4 GiB",
         {{"big.tarv", Kind::Sparse, t_2022_06_01_1200, 5368709121}},
         {{"big.tarv", "01/06/2022 12:00", 5368709121}}},
        {"before 1970 last, after 2100 first",
         {{"moon.tarv", Kind::File, t_1969_07_20_2017},
          {"unknown.tarv", Kind::DanglingLink},
          {"mid.tarv", Kind::File, t_2020_01_31_1000},
          {"future.tarv", Kind::File, t_2150_01_01},
          {"far.tarv", Kind::File, t_2400_01_01}},
         {{"far.tarv", "01/01/2400 00:00", 0},
          {"future.tarv", "01/01/2150 00:00", 0},
          {"mid.tarv", "31/01/2020 10:00", 0},
          {"unknown.tarv", "---", 0},
          {"moon.tarv", "", 0}}},
        // The date text starts with the day; ordering by it would put the 31st of an older
        // month before the 15th of a newer one. Within one second the fraction orders, to the
        // finest step the file system keeps.
        {"newest first by the time, not the text",
         {{"jan2020.tarv", Kind::File, t_2020_01_31_1000},
          {"dec2024.tarv", Kind::File, t_2024_12_15_0900},
          {"same-minute-later.tarv", Kind::File, t_2024_12_15_0900 + 30},
          {"same-second-later.tarv", Kind::File, t_2024_12_15_0900 + 30, 0, 800000000},
          {"later-step.tarv", Kind::File, t_2020_01_31_1000, 0, step}},
         {{"same-second-later.tarv", "15/12/2024 09:00", 0},
          {"same-minute-later.tarv", "15/12/2024 09:00", 0},
          {"dec2024.tarv", "15/12/2024 09:00", 0},
          {"later-step.tarv", "31/01/2020 10:00", 0},
          {"jan2020.tarv", "31/01/2020 10:00", 0}}},
        // Created out of order: equal times must not leave the file system's listing order.
        {"equal times by file name, in byte order",
         {{"b.tarv", Kind::File, t_2022_06_01_1200},
          {"a.tarv", Kind::File, t_2022_06_01_1200},
          {"a.b.tarv", Kind::File, t_2022_06_01_1200},
          {upper_name, Kind::File, t_2022_06_01_1200},
          {"á.tarv", Kind::File, t_2022_06_01_1200},
          {"z.tarv", Kind::File, t_2020_01_31_1000}},
         {{upper_name, "01/06/2022 12:00", 0},
          {"a.b.tarv", "01/06/2022 12:00", 0},
          {"a.tarv", "01/06/2022 12:00", 0},
          {"b.tarv", "01/06/2022 12:00", 0},
          {"á.tarv", "01/06/2022 12:00", 0},
          {"z.tarv", "31/01/2020 10:00", 0}}},
        {"empty folder", {}, {}},
    };
#ifndef _WIN32
    // Windows keeps names as UTF-16, which holds no such bytes.
    rows.push_back({"names that are not UTF-8 skipped",
                    {{"\xff.tarv", Kind::File, t_2022_06_01_1200},
                     {"cut\xc3.tarv", Kind::File, t_2022_06_01_1200},
                     {"overlong\xc0\xaf.tarv", Kind::File, t_2022_06_01_1200},
                     {"surrogate\xed\xa0\x80.tarv", Kind::File, t_2022_06_01_1200},
                     {"a\xff.b.tarv", Kind::File, t_2022_06_01_1200},
                     {"animação.tarv", Kind::File, t_2020_01_31_1000},
                     {"🎬.tarv", Kind::File, t_2024_12_15_0900}},
                    {{"🎬.tarv", "15/12/2024 09:00", 0}, {"animação.tarv", "31/01/2020 10:00", 0}}});
#endif
    // Where the system makes no links, a row goes on without them.
    const bool links = test_files::links_can_be_made();
    // Where links cannot be made, every link entry leaves entries and its name leaves listed, so
    // the remaining expectations still hold. listed is pruned first because that loop reads the
    // very link entries the next line erases. With links, every row stays whole.
    for (Row& row : rows) {
        if (links)
            continue;
        for (const Make& make : row.entries)
            if (is_link(make.kind))
                std::erase_if(row.listed,
                              [&](const Listed& l) { return l.file_name == make.name; });
        std::erase_if(row.entries, [](const Make& make) { return is_link(make.kind); });
    }
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            // A new TempDir per subcase. The scanned folder is named projects inside it, so the
            // link targets made beside it, projects-target and projects-folder, stay outside the
            // scan.
            const TempDir dir;
            const fs::path folder = dir.path() / "projects";
            fs::create_directory(folder);
            for (const Make& make : row.entries)
                make_entry(folder, make);

            const std::vector<ProjectEntry> projects = scan(text(folder));
            std::vector<std::string> expected_names;
            for (const Listed& l : row.listed)
                expected_names.push_back(l.file_name);
            CHECK(file_names(projects) == expected_names);
            // The loop is bounded by both sizes, so a wrong count, already reported by the check
            // above, cannot index past either vector.
            for (std::size_t i = 0; i < row.listed.size() && i < projects.size(); ++i) {
                const ProjectEntry& entry = projects[i];
                const Listed& want = row.listed[i];
                CAPTURE(want.file_name);
                CHECK(entry.path == text(folder / path(want.file_name)));
                // The expected name is the file name up to its last dot. For example,
                // "a.tarv.tarv" has its last dot at index 6 and gives "a.tarv".
                CHECK(entry.name == want.file_name.substr(0, want.file_name.rfind('.')));
                CHECK(entry.modified == want.modified);
                // Folder rows carry any_size, because a folder's size is whatever the file system
                // reports.
                if (want.size != any_size)
                    CHECK(entry.size == want.size);
            }
        }
    }
}

// A name is text only when it holds valid Unicode: on Linux its bytes are UTF-8, on Windows its
// 16-bit units are UTF-16, every half of a pair with its other half. NTFS keeps names that are
// not; the scan leaves them out, as it leaves out a name that is not UTF-8, where reading one as
// UTF-8 used to throw in the middle of the scan.
TEST_CASE("a_name_is_text_only_when_it_is_valid_unicode") {
    struct Row {
        std::string tag;
        fs::path name;
        std::optional<std::string> exact;
        std::string shown;
    };
    // What the shown text holds, on Windows, in place of each unpaired half.
    const std::string replacement = "\xef\xbf\xbd";
#ifdef _WIN32
    const std::vector<Row> rows{
        {"plain", L"Cena.tarv", "Cena.tarv", "Cena.tarv"},
        {"accents", L"anima\u00e7\u00e3o.tarv", "animação.tarv", "animação.tarv"},
        {"a pair", L"\xd83c\xdfac.tarv", "🎬.tarv", "🎬.tarv"},
        {"a lone first half", L"a\xd83c.tarv", std::nullopt, "a" + replacement + ".tarv"},
        {"a lone second half",
         L"\xdfac"
         L"a.tarv",
         std::nullopt, replacement + "a.tarv"},
        {"a first half at the end", L"a\xd83c", std::nullopt, "a" + replacement},
        {"halves in the wrong order", L"\xdfac\xd83c", std::nullopt, replacement + replacement},
    };
#else
    // Outside Windows the shown text keeps a name's raw bytes as they are, while the exact form is
    // nullopt for any name that is not valid UTF-8.
    const std::vector<Row> rows{
        {"plain", "Cena.tarv", "Cena.tarv", "Cena.tarv"},
        {"accents", "animação.tarv", "animação.tarv", "animação.tarv"},
        {"a pair", "🎬.tarv", "🎬.tarv", "🎬.tarv"},
        {"a stray byte", "a\xff.tarv", std::nullopt, "a\xff.tarv"},
        {"a cut sequence", "cut\xc3", std::nullopt, "cut\xc3"},
        {"an encoded half of a pair", "\xed\xa0\x80", std::nullopt, "\xed\xa0\x80"},
    };
#endif
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            // exact_utf8_from_path yields a value only for valid names, and utf8_from_path yields
            // text for every name. The round trip through path_from_utf8 is checked only when an
            // exact form exists.
            CHECK(exact_utf8_from_path(row.name) == row.exact);
            CHECK(utf8_from_path(row.name) == row.shown);
            if (row.exact)
                CHECK(path_from_utf8(*row.exact) == row.name);
        }
    }
}

// Entries that compare equal, in each of the three groups, are ordered by file name, so the
// list is the same on every file system whatever order its listing returns.
TEST_CASE("orders_ties_by_file_name") {
    // The entries are created out of name order within three groups. The m files share one second
    // and one fraction. The u links have no readable time. The p files are from before 1970. The
    // list must be the three groups in that order, each sorted by name.
    const TempDir dir;
    const fs::path folder(dir.path());
    for (const char* name : {"m3.tarv", "m5.tarv", "m1.tarv", "m4.tarv", "m2.tarv"})
        make_entry(folder,
                   {name, Kind::File, t_2022_06_01_1200, 0, 5 * test_files::finest_time_step_ns});
    std::vector<std::string> expected{"m1.tarv", "m2.tarv", "m3.tarv", "m4.tarv", "m5.tarv"};
    // Only a link can have a time that cannot be read.
    if (test_files::links_can_be_made()) {
        for (const char* name : {"u2.tarv", "u3.tarv", "u1.tarv"})
            make_entry(folder, {name, Kind::DanglingLink});
        // The loop is named u0 so that it sorts first in its group, showing that dangling links
        // and loops are ordered together, by name alone.
        make_entry(folder, {"u0.tarv", Kind::LinkLoop});
        expected.insert(expected.end(), {"u0.tarv", "u1.tarv", "u2.tarv", "u3.tarv"});
    }
    for (const char* name : {"p3.tarv", "p1.tarv", "p2.tarv"})
        make_entry(folder, {name, Kind::File, t_1969_07_20_2017});
    expected.insert(expected.end(), {"p1.tarv", "p2.tarv", "p3.tarv"});

    CHECK(file_names(scan(text(folder))) == expected);
}

TEST_CASE("lists_nothing_for_a_folder_it_cannot_read") {
    for (const UnusableFolder& row : UnusableFolders::rows()) {
        SUBCASE(row.tag.c_str()) {
            // Permission rows run here only where permission bits stop this process, and link rows
            // only where links can be made. Otherwise the subcase ends after the helper has noted
            // or run it.
            if (ran_elsewhere_for_permissions(row.needs_permissions) ||
                links_are_missing_for(row.needs_links))
                continue;
            const UnusableFolders folders;

            HubData data;
            // The first scan, of root, lists file.tarv, which proves the root itself works and
            // leaves the list non-empty. The second scan, of the unusable folder, must then empty
            // the list rather than keep the old one.
            data.projects_folder = text(folders.root);
            scan_projects(data);
            CHECK(data.projects.entries().size() == 1); // file.tarv, so the switch shows
            data.projects_folder = text(folders.root / path(row.folder));
            scan_projects(data);
            CHECK(data.projects.entries().empty());
        }
    }
}

// Both root and root/sub hold a.tarv. Scanning from root with a relative folder must list one
// entry whose path joins the folder as typed to the file name. For example, "." gives "./a.tarv",
// and a trailing separator is not doubled. On Windows the joining separator is "\\", while a typed
// "/" stays as it is.
TEST_CASE("keeps_a_relative_folder_relative") {
    struct Row {
        std::string tag;
        std::string folder;
        std::string path;
    };
#ifdef _WIN32
    const std::vector<Row> rows{{"the working directory", ".", ".\\a.tarv"},
                                {"a sub-folder", "sub", "sub\\a.tarv"},
                                {"with a trailing slash", "sub/", "sub/a.tarv"},
                                {"with a trailing backslash", "sub\\", "sub\\a.tarv"}};
#else
    const std::vector<Row> rows{{"the working directory", ".", "./a.tarv"},
                                {"a sub-folder", "sub", "sub/a.tarv"},
                                {"with a trailing slash", "sub/", "sub/a.tarv"}};
#endif
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            const TempDir dir;
            const fs::path root(dir.path());
            fs::create_directory(root / "sub");
            make_entry(root, {"a.tarv"});
            make_entry(root / "sub", {"a.tarv"});
            std::vector<ProjectEntry> projects;
            // The scan runs with root as the working directory, so "." and "sub" resolve inside
            // the temporary tree.
            in_folder(root, [&] { projects = scan(row.folder); });
            REQUIRE(projects.size() == 1);
            CHECK(projects[0].path == row.path);
        }
    }
}

TEST_CASE("writes_the_project_file_bytes") {
    struct Row {
        std::string tag;
        std::string name;
        std::string bytes;
    };
    const std::vector<Row> rows{
        {"plain", "Cena 1",
         "{\n"
         "  \"versao\": 1,\n"
         "  \"script_text\": \"project \\\"Cena 1\\\" { width 1920 "
         "height 1080 fps 30 duration 8 background #1c191e }\\n\",\n"
         "  \"nos\": [],\n"
         "  \"arestas\": []\n"
         "}"},
        {"double quotes", "Diz \"oi\"", file_for_escaped("Diz \\\"oi\\\"")},
        {"backslashes", "a\\b\\\\", file_for_escaped("a\\\\b\\\\\\\\")},
        {"named control characters", "\b\t\n\f\r", file_for_escaped("\\b\\t\\n\\f\\r")},
        {"other control characters", "\x01\x1f", file_for_escaped("\\u0001\\u001f")},
        {"delete is not escaped", "\x7f", file_for_escaped("\x7f")},
        {"non-ASCII unescaped", "Animação 🎬", file_for_escaped("Animação 🎬")},
        {"blanks kept", " a ", file_for_escaped(" a ")},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            CHECK(project_file_bytes(row.name) == row.bytes);
        }
    }
}

// The typed name is trimmed of white space at both ends, including U+3000, U+00A0, U+2003, U+0085
// and U+2028. A name that is empty after trimming becomes "projeto". Inner runs of blanks are
// kept, and U+200B is not treated as white space. The file <name>.tarv gets
// project_file_bytes(name), and the editor is started once with its full path.
TEST_CASE("creates_a_project") {
    struct Row {
        std::string tag;
        std::string typed;
        std::string name;
        bool editor_starts = true;
    };
    std::vector<Row> rows{
        {"blanks around", "  Minha Cena  ", "Minha Cena"},
        {"empty", "", "projeto"},
        {"blanks only", "   ", "projeto"},
        {"line breaks and tabs", "\t\r\n Cena \n", "Cena"},
        {"Unicode white space", "\u3000\u00a0Cena\u2003\u0085", "Cena"},
        {"Unicode white space only", "\u00a0\u2028", "projeto"},
        {"inner blanks kept", "a  b", "a  b"},
        {"zero width space is no white space", "\u200bz", "\u200bz"},
        {"emoji", " Cena 🎬 ", "Cena 🎬"},
        {"a dot inside", "v1.2", "v1.2"},
        {"the editor does not start", " Cena ", "Cena", false},
    };
#ifndef _WIN32
    // Windows keeps the double quote out of file names.
    rows.push_back({"quotes and emoji", " Diz \"oi\" 🎬 ", "Diz \"oi\" 🎬"});
#endif
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            const TempDir dir;
            const fs::path root(dir.path());
            HubData data;
            data.projects_folder = text(root);
            RecordedLaunch launch;
            // With false, the start callback reports failure, which sends create_project down the
            // path where the hub carries on.
            launch.start_succeeds = row.editor_starts;

            REQUIRE(create_project(data, row.typed, launch.launcher()) == CreateResult::Created);

            const std::string file_name = row.name + ".tarv";
            // The new file is the only entry in root. Nothing else was written, such as a
            // temporary file left beside it.
            CHECK(names_in(root) == std::vector<std::string>{file_name});
            CHECK(read_file(root / path(file_name)) == project_file_bytes(row.name));
            REQUIRE(launch.started.size() == 1);
            // The editor's argument is the new file's full path, as text, built from the same
            // root.
            CHECK(launch.started[0].second == text(root / path(file_name)));
            if (row.editor_starts) {
                CHECK(launch.exits == std::vector<int>{0});
                CHECK(data.projects.entries().empty()); // the hub ends: no rescan
            } else {
                // The hub goes on, so the new project must be in the list it shows.
                CHECK(launch.exits.empty());
                CHECK(file_names(data.projects.entries()) == std::vector<std::string>{file_name});
            }
        }
    }
}

namespace {

// Asks for the name, and checks that nothing was written anywhere and nothing started.
void check_nothing_written_for(const std::string& typed) {
    const TempDir dir;
    const fs::path root = dir.path() / "projects";
    fs::create_directories(root / "sub");
    HubData data;
    data.projects_folder = text(root);
    RecordedLaunch launch;

    // The file writer alone must refuse the name. create_project's result is not checked below,
    // only that it wrote and started nothing.
    CHECK(write_project_file(data, typed) == CreateResult::InvalidName);
    create_project(data, typed, launch.launcher());

    CHECK(names_in(root) == std::vector<std::string>{"sub"});
    CHECK(names_in(root / "sub").empty());
    CHECK(names_in(dir.path()) == std::vector<std::string>{"projects"});
    CHECK(launch.started.empty());
}

} // namespace

TEST_CASE("writes_nothing_for_a_name_that_is_no_plain_file_name") {
    struct Row {
        std::string tag;
        std::string typed;
    };
    // Rejected names include separators, dot names (trimmed first, so "  ..  " is still ".."),
    // NUL, bytes that are not UTF-8, C0 controls inside the name (a tab at either end is trimmed
    // instead), DEL, the C1 range U+0080 to U+009F, and encoded halves of a character. The U+001F
    // row is split into two literals because 'a' is a hex digit and would otherwise join the \x
    // escape.
    std::vector<Row> rows{
        {"a slash", "a/b"},
        {"an absolute path", "/tmp/x"},
        {"up and out", "../outside"},
        {"a backslash", "a\\b"},
        {"dot", "."},
        {"dot dot", ".."},
        {"dot dot in blanks", "  ..  "},
        {"a trailing slash", "sub/"},
        {"a NUL", std::string("a\0b", 3)},
        {"not UTF-8", "a\xff"},
        {"a tab inside", "a\tb"},
        {"a line feed inside", "a\nb"},
        {"a carriage return inside", " a\rb "},
        {"an escape", "\x1b[31mred"},
        {"U+0001", "a\x01"},
        {"U+001F", "\x1f"
                   "a"},
        {"delete", "a\x7f"},
        {"U+0080", "a\u0080"},
        {"next line inside", "a\u0085b"},
        {"U+009B, a terminal's control sequence", "\u009b"
                                                  "2J"},
        {"U+009F", "a\u009f"},
        // The window hands over half of a character in the three bytes it would have alone.
        {"a lone first half of a character", "Cena\xed\xa0\xbd"},
        {"a lone second half of a character", "\xed\xb8\x80"
                                              "Cena"},
        {"a character written as its two halves", "Cena\xed\xa0\xbd\xed\xb8\x80"},
    };
#ifdef _WIN32
    // What Windows keeps out of a file name, and the trailing dot it would drop.
    for (const char* name : {"a:b", "C:x", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "Cena."})
        rows.push_back({name, name});
#endif
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            check_nothing_written_for(row.typed);
        }
    }
}

// Windows opens a device for these names, whatever extension follows: writing to one wrote to
// the device and reported the project created. Elsewhere they are plain file names.
TEST_CASE("a_device_name_is_no_plain_file_name_on_windows") {
    // The rows vary letter case and add extensions, trailing dots and blanks, superscript digits
    // and the CONIN$/CONOUT$ forms. On Windows each must be refused like any other bad name.
    // Elsewhere each must be written, with bytes built from project_name_from_input of the same
    // text.
    const std::vector<std::string> devices{
        "CON",    "con",      "Con",    "PRN",       "AUX",      "aux",    "NUL",
        "nul",    "nul.txt",  "COM0",   "COM1",      "com1.txt", "COM9",   "LPT0",
        "lpt1",   "LPT9.x.y", "COM¹",   "com²",      "LPT³",     "lpt¹.a", "CONIN$",
        "conin$", "CONOUT$",  "con .x", "NUL  .tar", "Aux.",     "COM1..", "PRN. ",
    };
    for (const std::string& name : devices) {
        SUBCASE(name.c_str()) {
#ifdef _WIN32
            check_nothing_written_for(name);
#else
            const TempDir dir;
            HubData data;
            data.projects_folder = text(dir.path());
            std::string written;
            // write_project_file reports through its third argument the path it wrote, which is
            // read back below.
            CHECK(write_project_file(data, name, &written) == CreateResult::Created);
            CHECK(read_file(path(written)) == project_file_bytes(project_name_from_input(name)));
#endif
        }
    }
}

// Names that only look like devices are plain file names everywhere.
TEST_CASE("a_name_like_a_device_name_is_a_plain_file_name") {
    // Each name differs from a device name by length, a suffix, a prefix, a multi-digit number or
    // a superscript not in the device set. Each must become exactly <name>.tarv holding that name.
    for (const char* name : {"CONSOLE", "COM10", "COM", "LPT", "NULL", "a.CON", "AUX_1", "CON-1",
                             "COM⁴", "COM1a", "x.nul", "prn1"}) {
        SUBCASE(name) {
            const TempDir dir;
            HubData data;
            data.projects_folder = text(dir.path());
            std::string written;
            REQUIRE(write_project_file(data, name, &written) == CreateResult::Created);
            CHECK(names_in(dir.path()) == std::vector<std::string>{std::string(name) + ".tarv"});
            CHECK(read_file(path(written)) == project_file_bytes(name));
        }
    }
}

TEST_CASE("leaves_an_existing_entry_as_it_was") {
    struct Row {
        std::string tag;
        Kind kind;
    };
    const std::vector<Row> rows{{"a file", Kind::File},
                                {"a folder", Kind::Folder},
                                {"a link to a file", Kind::LinkToFile},
                                {"a link to nowhere", Kind::DanglingLink}};
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            if (links_are_missing_for(is_link(row.kind)))
                continue;
            const TempDir dir;
            const fs::path root = dir.path() / "projects";
            fs::create_directory(root);
            const fs::path file = root / "Cena.tarv";
            const fs::path target = dir.path() / "projects-target";
            // A plain file gets its own content, so a rewrite would show in the bytes. Every other
            // kind comes from make_entry with a time and a size of 5, and for the link to a file
            // these go onto its target.
            if (row.kind == Kind::File)
                write_file(file, "{\"mine\": true}\n");
            else
                make_entry(root, {"Cena.tarv", row.kind, t_2020_01_31_1000, 5});
            const bool is_file = row.kind == Kind::File;
            // The content and write time are recorded only for the plain file; the other kinds are
            // checked by what they contain or point at.
            const std::string before = is_file ? read_file(file) : std::string();
            const auto before_time = is_file ? fs::last_write_time(file) : fs::file_time_type();
            HubData data;
            data.projects_folder = text(root);
            RecordedLaunch launch;

            // "  Cena " trims to "Cena", so it collides with Cena.tarv and must give Exists.
            // create_project with the same name must then start nothing.
            CHECK(write_project_file(data, "  Cena ") == CreateResult::Exists);
            create_project(data, "Cena", launch.launcher());

            CHECK(launch.started.empty());
            CHECK(names_in(root) == std::vector<std::string>{"Cena.tarv"});
            if (is_file) {
                CHECK(read_file(file) == before);
                CHECK(fs::last_write_time(file) == before_time);
            }
            if (row.kind == Kind::Folder)
                CHECK(names_in(file) == std::vector<std::string>{"inside.tarv"});
            if (row.kind == Kind::DanglingLink)
                CHECK(!fs::exists(root / "nowhere")); // nothing written through the link
            if (row.kind == Kind::LinkToFile)
                CHECK(read_file(target) == std::string(5, 'y'));
        }
    }
}

// Where the file system takes a name in other letters for the same name (Windows), that name
// exists: writing it replaced the other project. Elsewhere it is a second project.
TEST_CASE("a_name_in_other_letters_is_the_same_name_where_case_is_ignored") {
    // Each typed name differs from the existing one only in letter case. For "AÇÃO" against
    // "ação.tarv", the letters that differ lie outside ASCII.
    for (const char* typed : {"MEU PROJETO", "meu projeto", "Meu projeto", "AÇÃO"}) {
        SUBCASE(typed) {
            const TempDir dir;
            const fs::path root(dir.path());
            const std::string existing =
                std::string(typed) == "AÇÃO" ? "ação.tarv" : "Meu Projeto.tarv";
            write_file(root / path(existing), "{\"mine\": true}\n");
            HubData data;
            data.projects_folder = text(root);
            RecordedLaunch launch;

            const CreateResult result = create_project(data, typed, launch.launcher());

            CHECK(read_file(root / path(existing)) == "{\"mine\": true}\n");
            // Where names ignore case, the file system takes the typed name for the existing file,
            // so the result must be Exists and nothing may start. Elsewhere a second project is
            // created beside the first, and the first keeps its bytes either way.
            if (test_files::names_ignore_case()) {
                CHECK(result == CreateResult::Exists);
                CHECK(names_in(root) == std::vector<std::string>{existing});
                CHECK(launch.started.empty());
            } else {
                const std::string created = std::string(typed) + ".tarv";
                CHECK(result == CreateResult::Created);
                CHECK(read_file(root / path(created)) == project_file_bytes(typed));
                CHECK(launch.started.size() == 1);
            }
        }
    }
}

TEST_CASE("starts_nothing_when_the_file_cannot_be_written") {
    // The shared unusable rows, plus read-only, which can be listed but not written.
    std::vector<UnusableFolder> rows = UnusableFolders::rows();
#ifndef _WIN32
    rows.push_back({"read-only folder", "read-only", true});
#endif
    for (const UnusableFolder& row : rows) {
        SUBCASE(row.tag.c_str()) {
            if (ran_elsewhere_for_permissions(row.needs_permissions) ||
                links_are_missing_for(row.needs_links))
                continue;
            const UnusableFolders folders;
            HubData data;
            data.projects_folder = text(folders.root / path(row.folder));
            RecordedLaunch launch;

            // Both the writer alone and the whole create must report WriteFailed, and
            // create_project must also fill error.
            CHECK(write_project_file(data, "Cena") == CreateResult::WriteFailed);
            std::string error;
            CHECK(create_project(data, "Cena", launch.launcher(), &error) ==
                  CreateResult::WriteFailed);

            CHECK(launch.started.empty());
            CHECK(launch.exits.empty());
            const std::string file = text(folders.root / path(row.folder) / "Cena.tarv");
            // error must begin with the full path of the file it tried, then ": ", then some
            // further text, so the message names both the file and the cause.
            CHECK_MESSAGE((error.starts_with(file + ": ") && error.size() > file.size() + 2),
                          error);
            // The root listing is unchanged, so no file was left anywhere in the tree by a failed
            // write.
            CHECK(names_in(folders.root) == folders.names);
            CHECK(names_in(folders.root / "read-only").empty());
        }
    }
}

// The hub lives in <root>/a/b/c/d/e/f/hub; editors are placed below the root. "folder:" places a
// folder of the editor's name, "plain:" a file without execute bits, which Windows has not: an
// editor there is any file of its name, so those rows run elsewhere.
TEST_CASE("probes_for_the_editor") {
    // Candidates are <folder>/target/debug then <folder>/target/release, for the hub's folder and
    // then each parent up to the fifth. From a/b/c/d/e/f/hub those parents are f, e, d, c and b,
    // which is why a/b is found and a/ is not. The nearest folder wins, and debug wins within one
    // folder. Folders and files without execute bits are passed over. With no candidate, the bare
    // editor file name comes back.
    struct Row {
        std::string tag;
        std::vector<std::string> editors;
        std::string found;
        bool needs_execute_bits = false;
    };
    const std::string hub = "a/b/c/d/e/f/hub/";
    const std::vector<Row> rows{
        {"none", {}, ""},
        {"beside the hub, debug", {hub + "target/debug"}, hub + "target/debug"},
        {"beside the hub, release", {hub + "target/release"}, hub + "target/release"},
        {"debug before release",
         {"a/b/c/target/release", "a/b/c/target/debug"},
         "a/b/c/target/debug"},
        {"the nearer folder first",
         {"a/b/target/debug", "a/b/c/d/target/release"},
         "a/b/c/d/target/release"},
        {"fifth ancestor", {"a/b/target/release"}, "a/b/target/release"},
        {"beyond the fifth ancestor", {"a/target/debug"}, ""},
        {"not in target itself", {"a/b/c/d/e/f/hub"}, ""},
        {"a folder of that name skipped",
         {"folder:a/b/c/target/debug", "a/b/c/target/release"},
         "a/b/c/target/release"},
        {"a file that is not executable skipped",
         {"plain:" + hub + "target/debug", "a/b/target/debug"},
         "a/b/target/debug",
         true},
        {"only bad candidates",
         {"plain:a/b/c/target/debug", "folder:a/b/c/target/release"},
         "",
         true},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
#ifdef _WIN32
            if (row.needs_execute_bits)
                continue;
#endif
            const TempDir dir;
            const fs::path root(dir.path());
            fs::create_directories(root / "a/b/c/d/e/f/hub");
            // An empty file at the hub's path. The probe starts from this path's folder.
            write_file(root / "a/b/c/d/e/f/hub/tarvendale-hub", "");
            for (std::string folder : row.editors) {
                // The prefix up to and including ':' picks the kind. Without a colon, find returns
                // npos, and npos + 1 wraps to 0, so kind is empty and the whole text is the
                // folder.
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
            // The hub's path is given as UTF-8 text of an existing file inside the tree.
            const std::string program = find_editor(text(root / "a/b/c/d/e/f/hub/tarvendale-hub"));
            if (row.found.empty())
                CHECK(program == editor_file_name());
            else
                CHECK_MESSAGE(same_path(program, root / row.found / editor_file_name()), program);
        }
    }
}

// The hub's own path comes as UTF-8 text: read through the ANSI code page, as Windows reads a
// plain string, "ação" became "aÃ§Ã£o" and the editor beside the hub was not found.
TEST_CASE("finds_the_editor_beside_a_hub_whose_folder_is_not_ascii") {
    // The folder names are written in several scripts and one holds an emoji. The probe must turn
    // the text path into a file system path without losing a character, and must give back text
    // that names a real file.
    for (const char* folder : {"ação", "Проекты", "日本語", "🎬 filmes"}) {
        SUBCASE(folder) {
            const TempDir dir;
            const fs::path hub = dir.path() / path(folder);
            fs::create_directories(hub / "bin");
            fs::create_directories(hub / "target/debug");
            make_executable(hub / "target/debug" / editor_file_name());
            const std::string program = find_editor(text(hub / "bin" / "hub"));
            CHECK_MESSAGE(same_path(program, hub / "target/debug" / editor_file_name()), program);
            // The returned text, turned back into a path, must name an existing file, so it
            // survived the round trip.
            CHECK(fs::exists(path(program)));
        }
    }
}

TEST_CASE("probes_links_to_the_editor_by_their_target") {
    if (links_are_missing_for(true))
        return;
    const TempDir dir;
    const fs::path root(dir.path());
    fs::create_directories(root / "bin");
    fs::create_directories(root / "target/debug");
    fs::create_directories(root / "target/release");
    make_executable(root / "real-editor");
    // The debug candidate is a dangling link and must be passed over. The release candidate links
    // to an executable file, and is accepted and reported by the link's own path, not the
    // target's.
    make_link(root / "nowhere", root / "target/debug" / editor_file_name());
    make_link(root / "real-editor", root / "target/release" / editor_file_name());
    CHECK(same_path(find_editor(text(root / "bin/hub")),
                    root / "target/release" / editor_file_name()));
}

// Without its own path the hub probes only the working directory's two sub-folders.
TEST_CASE("probes_the_working_directory_without_an_executable_path") {
    const TempDir dir;
    const fs::path root(dir.path());
    fs::create_directories(root / "target/release");
    make_executable(root / "target/release" / editor_file_name());
    std::string program;
    // With no path of its own, the hub probes target/debug and target/release under the working
    // directory. The result must be relative, "target/release/<editor>".
    in_folder(root, [&] { program = find_editor(std::nullopt); });
    CHECK_MESSAGE(same_path(program, fs::path("target/release") / editor_file_name()), program);
}

TEST_CASE("ends_the_hub_only_once_the_editor_started") {
    for (const bool starts : {true, false}) {
        SUBCASE(starts ? "started" : "start failed") {
            RecordedLaunch launch;
            launch.start_succeeds = starts;
            // The argument holds blanks, quotes, shell substitution and a wildcard. It must arrive
            // at the start callback as one unchanged string beside the editor's file name.
            const std::string argument = " -x \"a b\" 'c'; $(rm -rf /) *.tarv";
            CHECK(launch_editor(argument, launch.launcher()) == starts);
            REQUIRE(launch.started.size() == 1);
            CHECK(launch.started[0].first == editor_file_name());
            CHECK(launch.started[0].second == argument);
            // The hub asks to exit with 0 only after a start that succeeded; after a failed start
            // it asks for no exit.
            CHECK(launch.exits == (starts ? std::vector<int>{0} : std::vector<int>{}));
        }
    }
}

TEST_CASE("deletes_only_a_listed_file") {
    const bool links = test_files::links_can_be_made();
    const TempDir dir;
    const fs::path root = dir.path() / "projects";
    fs::create_directory(root);
    // The times give the list order gone, kept, folder. The link's target is dated 2020 like
    // folder.tarv, so the link follows folder by name. outside.tarv lies beside the projects
    // folder, where no scan looks.
    make_entry(root, {"gone.tarv", Kind::File, t_2024_12_15_0900});
    make_entry(root, {"kept.tarv", Kind::File, t_2022_06_01_1200});
    make_entry(root, {"folder.tarv", Kind::Folder, t_2020_01_31_1000});
    if (links)
        make_entry(root, {"link.tarv", Kind::LinkToFile, t_2020_01_31_1000, 4});
    write_file(dir.path() / "outside.tarv", "keep");
    HubData data;
    data.projects_folder = text(root);
    scan_projects(data);
    using Names = std::vector<std::string>;
    const auto with_link = [&](Names names) {
        if (links)
            names.push_back("link.tarv");
        return names;
    };
    REQUIRE(file_names(data.projects.entries()) ==
            with_link({"gone.tarv", "kept.tarv", "folder.tarv"}));

    // Deleting a listed file removes it, and the list afterwards no longer shows it.
    delete_project(data, text(root / "gone.tarv"));
    CHECK(!fs::exists(root / "gone.tarv"));
    CHECK(file_names(data.projects.entries()) == with_link({"kept.tarv", "folder.tarv"}));

    // A folder entry stays, with everything in it.
    delete_project(data, text(root / "folder.tarv"));
    CHECK(names_in(root / "folder.tarv") == Names{"inside.tarv"});
    CHECK(file_names(data.projects.entries()) == with_link({"kept.tarv", "folder.tarv"}));

    // A link goes, the file it points to stays.
    if (links) {
        delete_project(data, text(root / "link.tarv"));
        CHECK(!fs::exists(fs::symlink_status(root / "link.tarv")));
        CHECK(read_file(dir.path() / "projects-target") == std::string(4, 'y'));
    }

    // Paths the last scan did not list are left alone, however they are spelled.
    write_file(root / "new.tarv", "new");
    // new.tarv exists but was not listed. The others reach listed or outside files through "..",
    // an outside path or a trailing slash, and none matches a listed path as given. The list
    // afterwards includes new.tarv, so at least one of these calls rescanned even though it
    // deleted nothing.
    for (const fs::path& spelled : {root / "new.tarv", root / ".." / "outside.tarv",
                                    dir.path() / "outside.tarv", root / "kept.tarv/"})
        delete_project(data, text(spelled));
    CHECK(fs::exists(root / "new.tarv"));
    CHECK(fs::exists(dir.path() / "outside.tarv"));
    CHECK(fs::exists(root / "kept.tarv"));
    CHECK(file_names(data.projects.entries()) == Names{"new.tarv", "kept.tarv", "folder.tarv"});

    // A listed file that vanished meanwhile: nothing to remove, the rescan drops it.
    fs::remove(root / "new.tarv");
    delete_project(data, text(root / "new.tarv"));
    // The list shrinks to kept.tarv and folder.tarv.
    CHECK(data.projects.entries().size() == 2);
}

// What the scan listed is removed as the entry itself: a link goes, never what it points
// to, and a folder, listed or swapped in after the scan, stays with everything in it.
TEST_CASE("deletes_the_entry_itself") {
    struct Row {
        std::string tag;
        Kind listed;
        std::optional<Kind> at_delete;
        bool removed;
    };
    // removed tells whether x.tarv must be gone afterwards. A file swapped for a folder stays, but
    // one swapped for a link to a folder goes, since only the link itself is removed.
    const std::vector<Row> rows{
        {"a link to nowhere", Kind::DanglingLink, std::nullopt, true},
        {"a link loop", Kind::LinkLoop, std::nullopt, true},
        {"a link to a file", Kind::LinkToFile, std::nullopt, true},
        {"a link to a folder", Kind::LinkToFolder, std::nullopt, true},
        {"a folder", Kind::Folder, std::nullopt, false},
        {"a file swapped for a folder", Kind::File, Kind::Folder, false},
        {"a file swapped for a link to a folder", Kind::File, Kind::LinkToFolder, true},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            // A row is skipped when either the listed kind or the swapped-in kind needs a link
            // that cannot be made.
            if (links_are_missing_for(is_link(row.listed) ||
                                      (row.at_delete && is_link(*row.at_delete))))
                continue;
            const TempDir dir;
            const fs::path root = dir.path() / "projects";
            fs::create_directory(root);
            const fs::path entry = root / "x.tarv";
            make_entry(root, {"x.tarv", row.listed, t_2022_06_01_1200, 4});
            make_entry(root, {"kept.tarv", Kind::File, t_2020_01_31_1000});
            HubData data;
            data.projects_folder = text(root);
            scan_projects(data);
            // Both x.tarv and kept.tarv must be listed before the swap, so the deletion is of a
            // listed path.
            REQUIRE(data.projects.entries().size() == 2);
            if (row.at_delete) {
                // The swap happens after the scan, so deletion must look at what the path is at
                // deletion time rather than trust the kind seen by the scan.
                fs::remove(entry);
                make_entry(root, {"x.tarv", *row.at_delete});
            }

            delete_project(data, text(entry));

            const bool folder = row.listed == Kind::Folder || row.at_delete == Kind::Folder;
            using Names = std::vector<std::string>;
            CHECK(names_in(root) ==
                  (row.removed ? Names{"kept.tarv"} : Names{"kept.tarv", "x.tarv"}));
            if (folder)
                CHECK(names_in(entry) == Names{"inside.tarv"});
            if (row.listed == Kind::LinkToFile)
                CHECK(read_file(dir.path() / "projects-target") == std::string(4, 'y'));
            if (row.listed == Kind::LinkToFolder || row.at_delete == Kind::LinkToFolder)
                CHECK(read_file(dir.path() / "projects-folder" / "inside.tarv") ==
                      std::string("kept"));
            // The list after deletion matches the tree. A kept folder stays first because its 2022
            // time is newer than kept.tarv's.
            CHECK(file_names(data.projects.entries()) ==
                  (row.removed ? Names{"kept.tarv"} : Names{"x.tarv", "kept.tarv"}));
        }
    }
}

// The fonts are read only from a regular file of at most the limit: nothing else is opened for
// reading, so a FIFO or a device cannot block the start, nor a huge file fill the memory.
TEST_CASE("reads_a_small_file_only_when_it_is_a_regular_one") {
    using Status = SmallFile::Status;
    struct Row {
        std::string tag;
        std::string name;
        Status status;
        std::string bytes;
    };
    // The limit passed below is 8 bytes: "12345678" is read and "123456789" is TooLarge. A missing
    // path and a path through a file are Unreadable, while a folder is NotRegular. Only Read
    // carries bytes.
    std::vector<Row> rows{
        {"a file", "file", Status::Read, "1234"},
        {"an empty file", "empty", Status::Read, ""},
        {"exactly the limit", "limit", Status::Read, "12345678"},
        {"one byte past the limit", "large", Status::TooLarge, ""},
        {"missing", "missing", Status::Unreadable, ""},
        {"a folder", "folder", Status::NotRegular, ""},
        {"below a file", "file/x", Status::Unreadable, ""},
    };
#ifdef _WIN32
    rows.push_back({"a device", "NUL", Status::NotRegular, ""});
    rows.push_back({"a device with an extension", "NUL.ttf", Status::NotRegular, ""});
#else
    rows.push_back({"a FIFO", "fifo", Status::NotRegular, ""});
    // A device that is never at end of file, so reading it would not stop on its own.
    rows.push_back({"a device", "/dev/zero", Status::NotRegular, ""});
#endif
    if (test_files::links_can_be_made())
        rows.push_back({"a link to a file", "link", Status::Read, "1234"});
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            const TempDir dir;
            const fs::path root(dir.path());
            write_file(root / "file", "1234");
            write_file(root / "empty", "");
            write_file(root / "limit", "12345678");
            write_file(root / "large", "123456789");
            fs::create_directory(root / "folder");
#ifndef _WIN32
            // A FIFO made fresh in each subcase. Opening one for reading waits for a writer, which
            // is why it must be refused without being opened.
            REQUIRE(::mkfifo((root / "fifo").c_str(), 0600) == 0);
#endif
            if (test_files::links_can_be_made())
                make_link(root / "file", root / "link");
            const fs::path file =
                path(row.name).is_absolute() ? path(row.name) : root / path(row.name);
            const SmallFile read = read_small_file(text(file), 8);
            CHECK(read.status == row.status);
            CHECK(read.bytes == row.bytes);
        }
    }
}

TEST_CASE("builds_project_rows") {
    struct Row {
        std::string tag;
        std::string name;
        std::uint64_t size;
        std::string display;
        std::string size_text;
    };
    const std::vector<Row> rows{
        {"plain", "Cena", 1331, "Cena", "1.3 KB"},
        {"double extension", "a.tarv", 0, "a", "0 B"},
        {"triple extension", "a.tarv.tarv", 0, "a", "0 B"},
        {"other case kept", "a.TARV", 0, "a.TARV", "0 B"},
        {"only the extension", ".tarv", 0, "", "0 B"},
    };
    for (const Row& r : rows) {
        SUBCASE(r.tag.c_str()) {
            // The entry is built by position as name, path, modified text, size and an empty
            // optional, so only name and size vary between rows.
            const ProjectEntry entry{r.name, "./" + r.name + ".tarv", "---", r.size, std::nullopt};
            const ProjectRow row = to_project_row(entry);
            CHECK(row.path == entry.path);
            CHECK(row.modified_text == "---");
            // From the rows, the display name drops every trailing lower-case ".tarv":
            // "a.tarv.tarv" gives "a" and ".tarv" gives "". "a.TARV" is kept as it is.
            CHECK(row.display_name == r.display);
            // The size text follows format_size, so 1331 bytes gives "1.3 KB".
            CHECK(row.size_text == r.size_text);
        }
    }
}

// The scan builds the card rows with the entries it found, so the rows always show them, and
// every push until the next scan hands over those very rows; a rescan builds its own.
TEST_CASE("a_scan_holds_the_rows_of_what_it_found") {
    const TempDir dir;
    const fs::path root(dir.path());
    make_entry(root, {"b.tarv", Kind::File, t_2024_12_15_0900});
    // A sparse file of 2048 bytes, dated older than b.tarv, so it sorts second.
    make_entry(root, {"a.tarv", Kind::Sparse, t_2022_06_01_1200, 2048});
    HubData data;
    data.projects_folder = text(root);
    scan_projects(data);
    std::vector<ProjectRow> expected;
    for (const ProjectEntry& entry : data.projects.entries())
        expected.push_back(to_project_row(entry));
    REQUIRE(expected.size() == 2);
    const ProjectRows pushed = data.projects.rows();
    CHECK(pushed.get() == expected);
    // Two calls with no scan between them hand back the same rows object, not merely equal rows.
    CHECK(data.projects.rows().same_as(pushed));

    make_entry(root, {"c.tarv", Kind::File, t_2020_01_31_1000});
    scan_projects(data);
    // The rescan builds new rows, so the rows handed out earlier are no longer the current ones.
    CHECK(!data.projects.rows().same_as(pushed));
    REQUIRE(data.projects.rows().get().size() == 3);
    // c.tarv is the oldest entry, so it comes last; its display name drops the extension.
    CHECK(data.projects.rows().get().back().display_name == "c");
}

// The first push: only the current version installed, nothing under way.
TEST_CASE("holds_the_version_history") {
    // The history has nine versions, newest first. Up to four changes fill change_1 to change_4.
    // On a fresh HubData only 12.5 is current and installed, so some version is always left to
    // install.
    struct Row {
        std::string version;
        std::string title;
        std::vector<std::string> changes;
    };
    const std::vector<Row> rows{
        {"12.5",
         "Hub de Projetos",
         {"Tela inicial com gerenciador de projetos", "Criar, abrir, excluir projetos",
          "Escolha manual da pasta de projetos"}},
        {"12.4",
         "Exportação",
         {"Melhorias no pipeline de exportação", "Ajustes de performance no preview"}},
        {"12.3", "Ícones e UI", {"Novos ícones SVG", "Painel de grupos de nós"}},
        {"12.2", "Timeline", {"Scrub de keyframes", "Loop configurável por trecho"}},
        {"12.1",
         "Editor de Script (DSL)",
         {"Janela de script com exemplos", "Aplicar via Ctrl+Enter"}},
        {"12",
         "Grafo de Nós",
         {"Editor de grafo baseado em nós", "Cenas, formas, textos e canetas"}},
        {"11.9", "Preview em Tempo Real", {"Renderização ao vivo sincronizada"}},
        {"11.8", "Motor Procedural", {"Sistema de ruído e animação paramétrica"}},
        {"10.9", "Primeira Versão Estável", {"Lançamento inicial do Tarvendale"}},
    };
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Row& want = rows[at];
        SUBCASE(want.version.c_str()) {
            const TempDir dir;
            HubData data;
            data.projects_folder = text(dir.path());
            scan_projects(data);
            const std::vector<VersionRow> versions = build_version_model(data);
            REQUIRE(versions.size() == 9);
            const VersionRow& row = versions[at];
            CHECK(row.version == want.version);
            CHECK(row.title == want.title);
            std::vector<std::string> changes = want.changes;
            // resize pads a shorter list with empty strings, which is what the unused change
            // fields must hold.
            changes.resize(4);
            CHECK(std::vector<std::string>{row.change_1, row.change_2, row.change_3,
                                           row.change_4} == changes);
            CHECK(row.extra_changes == 0);
            CHECK(row.install_state == "idle");
            CHECK(row.progress == 0.0f);
            CHECK(row.progress_text.empty());
            CHECK(row.download_size_text.empty());
            CHECK(row.is_current == (want.version == "12.5"));
            CHECK(row.installed == (want.version == "12.5"));
            CHECK(has_uninstalled_versions(data));
        }
    }
}

TEST_CASE("counts_changes_beyond_four") {
    // Six changes: the first four fill the change fields and the remaining two are counted in
    // extra_changes.
    const VersionInfo info{"9", "t", {"1", "2", "3", "4", "5", "6"}};
    const VersionRow row = to_version_row(info, HubData());
    CHECK(row.change_4 == "4");
    CHECK(row.extra_changes == 2);
}

TEST_CASE("knows_when_every_version_is_installed") {
    HubData data;
    for (const VersionInfo& info : version_history())
        mark_installed(data, std::string(info.version));
    // Marking 12.5 a second time must not add a tenth entry, so each version is held at most once.
    mark_installed(data, "12.5");
    CHECK(data.installed_versions.size() == 9);
    CHECK(!has_uninstalled_versions(data));
    uninstall_version(data, "12");
    CHECK(has_uninstalled_versions(data));
    // Removing a version that is already gone must change nothing; marking it again then completes
    // the set.
    uninstall_version(data, "12"); // nothing left to remove
    mark_installed(data, "12");
    CHECK(!has_uninstalled_versions(data));
    uninstall_version(data, "12.5");
    CHECK(has_uninstalled_versions(data));
    CHECK(!to_version_row(version_history()[0], data).installed);
    // The current version stays current after it is uninstalled, but it is no longer shown as
    // installed.
    CHECK(to_version_row(version_history()[0], data).is_current);
}

TEST_CASE("writes_progress_as_a_whole_percentage") {
    struct Row {
        std::string tag;
        float progress;
        std::string text;
    };
    // The percentage is the progress times 100, rounded half to even. 0.125 gives 12.5, written as
    // 12, and 0.375 gives 37.5, written as 38. 3.0f/20.0f is slightly above 0.15 as a float, which
    // still rounds to 15.
    const std::vector<Row> rows{
        {"start", 0.0f, "0%"},
        {"first step", 1.0f / 20.0f, "5%"},
        {"third step", 3.0f / 20.0f, "15%"},
        {"halfway down to even", 0.125f, "12%"},
        {"halfway up to even", 0.375f, "38%"},
        {"end", 1.0f, "100%"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.tag.c_str()) {
            CHECK(progress_percent_text(row.progress) == row.text);
        }
    }
}
