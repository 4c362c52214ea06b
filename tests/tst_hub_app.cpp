#include "fixture_files.h"
#include "hub_windows.h"
#include "test_font.h"

#include <QFontDatabase>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(HUB_TEST_XCB)
#include "x_clock.h"
#endif

namespace fs = std::filesystem;
using namespace fixture;
using namespace std::chrono_literals;

namespace {

constexpr qint64 t_2020 = 1580464800; // 31/01/2020 10:00
constexpr qint64 t_2024 = 1734253200; // 15/12/2024 09:00

// The real state and the real window in a temporary working directory, wired as the hub wires
// them, with the editor start, the exit and the pickers recorded instead of done.
struct Hub : WiredHub {
    static constexpr InstallTiming timing{20, 1ms, 1ms};

    QTemporaryDir dir;
    fs::path root{dir.path().toStdString()};
    QString previous_folder = QDir::currentPath();

    // prepare() fills the working directory before the window is built.
    explicit Hub(const std::function<void(const fs::path&)>& prepare = {}) {
        QDir::setCurrent(dir.path());
        if (prepare)
            prepare(root);
        executable = root / "bin" / "tarvendale-hub";
        wire(HubData{}, timing);
        if (!window)
            qFatal("the window could not be built");
    }
    ~Hub() { QDir::setCurrent(previous_folder); }

    HubServices services() { return RecordedOutside::services(*window, timing); }

    QObject* ui() const { return window->quick_window(); }
    QVariant get(const char* name) const { return ui()->property(name); }
    QAbstractItemModel* model(const char* name) const {
        return qobject_cast<QAbstractItemModel*>(get(name).value<QObject*>());
    }
    QStringList column(const char* model_name, const QByteArray& role) const {
        QAbstractItemModel* m = model(model_name);
        QStringList values;
        for (int row = 0; row < m->rowCount(); ++row)
            values << m->data(m->index(row, 0), m->roleNames().key(role)).toString();
        return values;
    }
    QVariant version_role(const QString& version, const QByteArray& role) const {
        QAbstractItemModel* m = model("versionModel");
        const int row = column("versionModel", "version").indexOf(version);
        return m->data(m->index(row, 0), m->roleNames().key(role));
    }

    // What a push would overwrite, so a test can tell whether one happened.
    void mark_pushed_values() const {
        ui()->setProperty("newProjectDialogOpen", true);
        ui()->setProperty("newProjectName", QStringLiteral("typed"));
        ui()->setProperty("projectsFolder", QStringLiteral("stale"));
    }
    bool pushed() const {
        return !get("newProjectDialogOpen").toBool() &&
               get("newProjectName").toString().isEmpty() &&
               get("projectsFolder").toString() != QStringLiteral("stale");
    }

    void raise(const char* callback) const { QVERIFY(QMetaObject::invokeMethod(ui(), callback)); }
    void raise(const char* callback, const QString& text) const {
        QVERIFY(QMetaObject::invokeMethod(ui(), callback, Q_ARG(QString, text)));
    }
};

void two_projects(const fs::path& root) {
    write_file(root / "a.tarv", "aa");
    set_write_time(root / "a.tarv", t_2020);
    write_file(root / "b.tarv", std::string(1331, 'b'));
    set_write_time(root / "b.tarv", t_2024);
    write_file(root / "notes.txt", "");
    fs::create_directory(root / "old.tarv");
    set_write_time(root / "old.tarv", t_2020 - 60);
}

// A stand-in editor: writes how many arguments it got and the first one into argv.txt in its
// working directory.
void write_editor(const fs::path& path, bool executable = true) {
    write_file(path, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > argv.txt.part\n"
                     "mv argv.txt.part argv.txt\n");
    if (executable)
        fs::permissions(path, fs::perms::owner_all);
}

// Runs the hub binary, or the stand-in for its start-up, to its end; false when it did not end.
// It leaves no core file behind, since some tests expect it to abort.
[[nodiscard]] bool run_to_end(QProcess& process, const QString& program,
                              const QStringList& arguments, const QProcessEnvironment& environment,
                              const QString& folder) {
    process.setChildProcessModifier([] {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
    });
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(60000);
}

// How a process ended: "exit" and its code, "abort" (Qt's end on a fatal message) or "signal"
// and its number.
QString ending(const QProcess& process) {
    if (process.exitStatus() == QProcess::NormalExit)
        return "exit " + QString::number(process.exitCode());
    if (process.exitCode() == SIGABRT)
        return "abort";
    return "signal " + QString::number(process.exitCode());
}

// The environment of the tests' own runs: Qt's messages in its default format, none fatal unless
// the test says so.
QProcessEnvironment message_environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_MESSAGE_PATTERN", "QT_FATAL_WARNINGS", "QT_FATAL_CRITICALS",
                             "QT_LOGGING_RULES", "QT_LOGGING_CONF"})
        environment.remove(name);
    return environment;
}

// For a child that would outlive a test ended by its watchdog: it ends with the test.
void end_with_the_test() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// What the hub binary writes on standard error, read as it comes. With its press messages on
// (`tarvendale.presses.debug`), that is the window's own account of each press it judged
// ("press at <time>: acts", or "dropped") and of each change it marked and then showed
// ("marked", "shown at <time>"): a press made after "shown at" is made on what the window shows.
// Nothing can be read where the hub's standard error is closed.
class HubLog {
public:
    HubLog(QProcess& hub, bool open) : hub_(hub), open_(open) {}

    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] bool running() const { return hub_.state() == QProcess::Running; }
    // Everything written so far.
    [[nodiscard]] const QByteArray& text() {
        written_ += hub_.readAllStandardError();
        return written_;
    }
    [[nodiscard]] qsizetype end() { return text().size(); }

    // What the whole lines written from `from` on say of presses and marks.
    struct Presses {
        QByteArrayList judged; // "acts" or "dropped", a press each, in order
        int marks = 0;
        bool all_shown = false; // a mark was made, and the window showed the last one
    };
    [[nodiscard]] Presses presses_since(qsizetype from) {
        const QByteArray& all = text();
        const qsizetype whole = all.lastIndexOf('\n') + 1;
        Presses seen;
        if (whole <= from)
            return seen;
        const QByteArray prefix = "tarvendale.presses: ";
        for (const QByteArray& line : all.mid(from, whole - from).split('\n')) {
            if (!line.startsWith(prefix))
                continue;
            const QByteArray message = line.mid(prefix.size());
            if (message.startsWith("press at ")) {
                seen.judged << message.mid(message.lastIndexOf(' ') + 1);
            } else if (message == "marked") {
                ++seen.marks;
                seen.all_shown = false;
            } else if (message.startsWith("shown at ")) {
                seen.all_shown = seen.marks > 0;
            }
        }
        return seen;
    }

    // Waits until the first press made from `from` on has been judged and, with `marks`, until
    // the window has shown what that press changed. What went wrong, else nothing.
    [[nodiscard]] QString wait_for_press(qsizetype from, bool marks) {
        Presses seen;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                seen = presses_since(from);
                return !running() || (!seen.judged.isEmpty() &&
                                      (seen.judged.first() != "acts" || !marks || seen.all_shown));
            },
            60000));
        if (seen.judged.isEmpty())
            return "the hub judged no press";
        if (seen.judged.first() != "acts")
            return "the press was " + QString::fromLatin1(seen.judged.first());
        if (marks && !seen.all_shown)
            return seen.marks == 0 ? "the press changed nothing that marks"
                                   : "the window never showed what the press changed";
        return {};
    }

private:
    QProcess& hub_;
    bool open_;
    QByteArray written_;
};

[[nodiscard]] bool is_one_colour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

// Which side of a rectangle of the window a comparison looks at.
enum class Side { inside, outside };

// Whether the window's picture `now` differs from `before` on that side of `place`; a picture
// of another size differs everywhere.
[[nodiscard]] bool changed(const QImage& before, const QImage& now, QRect place, Side side) {
    if (now.size() != before.size())
        return true;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) {
            if (place.contains(x, y) == (side == Side::inside) &&
                now.pixel(x, y) != before.pixel(x, y))
                return true;
        }
    }
    return false;
}

// The virtual display below puts the window at its top left corner: here the pointer hovers nothing
// of it.
constexpr QPoint off_the_window{1279, 799};

// A virtual X display of the test's own, for the hub binary on the platform its users have, and
// xdotool to find its window and click it as a user does.
class VirtualDisplay {
public:
    // The X server takes the options given (indirect GLX, say) besides its screen.
    explicit VirtualDisplay(const QStringList& server_options = {}) {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        xdotool_ = QStandardPaths::findExecutable("xdotool");
        import_ = QStandardPaths::findExecutable("import");
        if (xvfb.isEmpty() || xdotool_.isEmpty() || import_.isEmpty())
            return;
        // Xvfb picks a display that is free and writes its number once it takes clients. It
        // does not reset when its last client leaves: xdotool comes and goes while the hub
        // connects, and a connection made while the server resets is refused.
        server_.setChildProcessModifier(end_with_the_test);
        server_.start(xvfb,
                      QStringList{"-noreset", "-displayfd", "1", "-screen", "0", "1280x800x24"} +
                          server_options);
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(60000))
            number += server_.readAllStandardOutput();
        if (number.contains('\n'))
            name_ = ':' + QString::fromLatin1(number.trimmed());
#if defined(HUB_TEST_XCB)
        if (started())
            clock_ = std::make_unique<x_clock::Questions>(name_);
#endif
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(10000))
            server_.kill();
        server_.waitForFinished();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    [[nodiscard]] bool started() const {
        return !name_.isEmpty();
    }
    [[nodiscard]] bool can_grab() const {
        return started() && !import_.isEmpty();
    }
    [[nodiscard]] const QString& name() const {
        return name_;
    }

    // Runs xdotool on the display; false when it failed.
    [[nodiscard]] bool xdotool(const QStringList& arguments, QByteArray* output = nullptr) const {
        return run(xdotool_, arguments, output);
    }
    // A window as the display shows it, else a null image (ImageMagick's import is missing, or
    // the window has gone). Uncompressed: a test grabs many times while it waits.
    [[nodiscard]] QImage grab(const QString& window) const {
        QByteArray pixels;
        if (import_.isEmpty() ||
            !run(import_, {"-window", window, "-depth", "8", "ppm:-"}, &pixels))
            return {};
        return QImage::fromData(pixels, "PPM").convertToFormat(QImage::Format_RGB32);
    }
    // The part of the window that `part` cuts out (all of it when null), once the hub has drawn
    // it and it stands still: two grabs in a row that agree and are not of one colour, as a
    // window is before its first frame. A null image when the window goes, or never settles on
    // a picture other than `unlike`.
    [[nodiscard]] QImage settled(const QString& window, QRect part = {},
                                 const QImage& unlike = {}) const {
        QImage last;
        QImage shown;
        bool gone = false;
        const bool still = QTest::qWaitFor(
            [&] {
                shown = grab(window).copy(part);
                gone = shown.isNull();
                const bool same = shown == last && !is_one_colour(shown) && shown != unlike;
                last = shown;
                return gone || same;
            },
            60000);
        return still && !gone ? shown : QImage();
    }
    // The hub's window once it is shown, else nothing.
    [[nodiscard]] QString hub_window() const {
        QByteArray found;
        if (!xdotool({"search", "--onlyvisible", "--name", "^Tarvendale Hub$"}, &found))
            return {};
        return QString::fromLatin1(found.left(found.indexOf('\n')));
    }
    // Moves the pointer to a place in the window; false when xdotool failed.
    [[nodiscard]] bool point_at(const QString& window, QPoint at) const {
        return xdotool(
            {"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y())});
    }
    // Moves the pointer to the screen's far corner, off any window; false when xdotool failed.
    [[nodiscard]] bool point_off_the_window() const {
        return xdotool({"mousemove", QString::number(off_the_window.x()),
                        QString::number(off_the_window.y())});
    }
    // A click at a place in the window, then what more it names (keys to type, say); false when
    // xdotool failed.
    [[nodiscard]] bool click(const QString& window, QPoint at, const QStringList& then = {}) const {
        return xdotool(QStringList{"mousemove", "--window", window, QString::number(at.x()),
                                   QString::number(at.y()), "click", "1"} +
                       then);
    }
    // The same for a click whose effect reaches beyond the control clicked (a dialog opening or
    // closing, another page), as a user makes it: with the pointer resting there and the window
    // settled, then until the window shows what the press changed. A press made before the
    // window showed the last change acts on nothing, so the next click must wait for that; and
    // the picture cannot tell it. What a press does to the control itself (its hover, its
    // pressed look) is on screen well before what it changes elsewhere (a first dialog took
    // more than half a second to be drawn), a caret blinks away from the control, and a window
    // held by what the press set off, such as an editor that fails to start, stands still. So
    // the X server tells first, where the hub's log cannot be read too: the window's watch
    // asked the server's clock once it presented a frame showing every change it marked. Where
    // the log can be read, the hub's word that the press acted comes first. Then the picture
    // shows a change away from the control. What went wrong, else nothing.
    [[nodiscard]] QString click_and_see(const QString& window, QPoint at, HubLog& log) const {
        return press_and_see(window, at, {}, log, true,
                             {QRect(at - QPoint(150, 40), QSize(300, 80)), Side::outside},
                             "the window showed no change away from the control");
    }
    // A click on a text field and keys typed into it, as a user makes them once the window
    // shows the field: the press acts (the hub's log says so where it can be read), and the
    // field's own place then shows a caret and the keys. What went wrong, else nothing.
    [[nodiscard]] QString type_into(const QString& window, QPoint field, const QString& keys,
                                    HubLog& log) const {
        return press_and_see(window, field, {"type", keys}, log, false,
                             {QRect(field - QPoint(150, 20), QSize(300, 40)), Side::inside},
                             "no caret and no keys came up in the field");
    }

private:
    // Where a press shows its effect: one side of a rectangle of the window.
    struct Where {
        QRect place;
        Side side;
    };
    // A click at `at` and what more `then` names, with the pointer resting there first and the
    // window settled; then, where the log can be read, until the hub has judged the press and,
    // with `marks`, shown what it changed; then until the picture changes where it is expected.
    [[nodiscard]] QString press_and_see(const QString& window, QPoint at, const QStringList& then,
                                        HubLog& log, bool marks, Where where,
                                        const char* unseen) const {
        if (!point_at(window, at))
            return "xdotool could not move the pointer";
        const QImage before = settled(window);
        if (before.isNull())
            return "the window never settled";
        const qsizetype from = log.end();
        const long answered = questions_answered();
        if (!click(window, at, then))
            return "xdotool could not click";
        if (log.open()) {
            if (const QString failed = log.wait_for_press(from, marks); !failed.isEmpty())
                return failed;
        }
        // Every earlier change was shown before the click, and what the press changes is
        // marked as it acts: the first question after the click dates the frame that shows it.
        if (marks && hears_questions() &&
            !QTest::qWaitFor([&] { return questions_answered() > answered; }, 60000))
            return "the window never showed what the press changed";
        if (!QTest::qWaitFor(
                [&] {
                    const QImage now = grab(window);
                    return !now.isNull() && changed(before, now, where.place, where.side);
                },
                60000))
            return QString::fromLatin1(unseen);
        return {};
    }

    // Whether the test hears the questions the window's watch asks the X server's clock, and
    // how many it has asked so far, each once a frame showed every change it had marked.
    [[nodiscard]] bool hears_questions() const {
#if defined(HUB_TEST_XCB)
        return clock_ && clock_->connected();
#else
        return false;
#endif
    }
    [[nodiscard]] long questions_answered() const {
#if defined(HUB_TEST_XCB)
        if (hears_questions())
            return clock_->answered();
#endif
        return 0;
    }

    [[nodiscard]] bool run(const QString& program, const QStringList& arguments,
                           QByteArray* output) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", name_);
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0)
            return false;
        if (output)
            *output = tool.readAllStandardOutput();
        return true;
    }

    QString xdotool_;
    QString import_;
    QProcess server_;
    QString name_;
#if defined(HUB_TEST_XCB)
    std::unique_ptr<x_clock::Questions> clock_;
#endif
};

// Places in the hub's window at its preferred size, 1024 × 720: the sidebar entries, the foot
// row's "+ Novo Projeto", and the new-project dialog's name field and "Criar".
constexpr QPoint projects_entry{58, 106};
constexpr QPoint installations_entry{64, 150};
constexpr QPoint about_entry{46, 194};
constexpr QPoint new_project_button{612, 671};
constexpr QPoint project_name_field{612, 356};
constexpr QPoint create_button{710, 434};
// The sidebar and its border line; the pages lie right of it.
constexpr int sidebar_width = 201;

// Creates a project through the hub's window as a user does: "+ Novo Projeto", the name typed
// into the dialog's field, "Criar", and then the project file is in the folder. What went wrong,
// after the step it went wrong at, else nothing.
[[nodiscard]] QString create_project(const VirtualDisplay& display, const QString& window,
                                     HubLog& log, const fs::path& folder, const QString& name) {
    const fs::path file = folder / (name.toStdString() + ".tarv");
    const std::pair<const char*, std::function<QString()>> steps[] = {
        {"open the dialog", [&] { return display.click_and_see(window, new_project_button, log); }},
        {"type the name", [&] { return display.type_into(window, project_name_field, name, log); }},
        {"press Criar", [&] { return display.click_and_see(window, create_button, log); }},
        {"see the file",
         [&] {
             return QTest::qWaitFor([&] { return !log.running() || fs::exists(file); }, 60000) &&
                            fs::exists(file)
                        ? QString()
                        : QStringLiteral("it is not in the folder");
         }},
    };
    for (const auto& [step, take] : steps) {
        if (const QString failed = take(); !failed.isEmpty())
            return "\"" + QString::fromLatin1(step) + "\": " + failed;
    }
    return {};
}

// The hub's environment on the display, without the settings of the test's own environment that
// would choose a style, a renderer or another platform.
QProcessEnvironment display_environment(const VirtualDisplay& display) {
    QProcessEnvironment environment = message_environment();
    environment.insert("DISPLAY", display.name());
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    for (const char* name :
         {"QT_STYLE_OVERRIDE", "QT_QUICK_CONTROLS_STYLE", "QT_QUICK_CONTROLS_FALLBACK_STYLE",
          "QT_QUICK_CONTROLS_CONF", "QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND",
          "QT_XCB_GL_INTEGRATION", "LIBGL_ALWAYS_INDIRECT", "MESA_GL_VERSION_OVERRIDE"})
        environment.remove(name);
    return environment;
}

// The hub's environment on the display for creating projects in `dir`: no editor to start, so
// that a creation only writes its file, then says on standard error that the editor did not
// start; and the press log on, with the window's own word on each press and mark.
QProcessEnvironment creating_environment(const VirtualDisplay& display, const QTemporaryDir& dir) {
    fs::create_directory(fs::path(dir.path().toStdString()) / "no-programs");
    QProcessEnvironment environment = display_environment(display);
    environment.insert("PATH", dir.filePath("no-programs"));
    environment.insert("QT_LOGGING_RULES", "tarvendale.presses.debug=true");
    return environment;
}

// A folder of 30 projects, more than the projects page shows, so that its scroll bar stands,
// and the hub's fonts where the set-up has fetched them.
void thirty_projects(const fs::path& root) {
    for (int i = 1; i <= 30; ++i) {
        const fs::path file = root / ("cena_" + std::to_string(100 + i).substr(1) + ".tarv");
        write_file(file, "{}");
        set_write_time(file, t_2020 + i * 86400);
    }
    const fs::path shipped = fs::path(HUB_SOURCE_DIR) / "fonts";
    fs::create_directory(root / "fonts");
    for (const char* face : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"}) {
        const std::string name = std::string("Poppins-") + face + ".ttf";
        if (fs::exists(shipped / name))
            fs::copy_file(shipped / name, root / "fonts" / name);
    }
}

// What the hub's two pages with scroll bars show: the projects page, whole, and the
// installations page, whose bar runs beside the current version's card, right of the sidebar.
// The sidebar's entries fade for a moment after the click that opens that page, and nothing of
// the controls' style is drawn there.
struct Look {
    QImage projects;
    QImage installations;
};

// How many pixels two pictures of the same part differ in by more than `levels` in any of red,
// green and blue.
[[nodiscard]] qsizetype differing_pixels(const QImage& a, const QImage& b, int levels = 0) {
    if (a.size() != b.size())
        return qsizetype(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > levels ||
                     std::abs(qGreen(p) - qGreen(q)) > levels ||
                     std::abs(qBlue(p) - qBlue(q)) > levels;
        }
    }
    return count;
}

// Runs the hub binary on the display in the folder and takes its look, then ends it; what it
// wrote on standard error goes to `written`. Only hovering and the sidebar's entries move in
// this window, and the pointer is kept away from what is compared, so a page that has settled
// shows what the hub draws there. Returns what went wrong, else nothing.
[[nodiscard]] QString take_look(const VirtualDisplay& display,
                                const QProcessEnvironment& environment, const QString& folder,
                                Look& look, QByteArray* written = nullptr) {
    const QString away_x = QString::number(off_the_window.x());
    const QString away_y = QString::number(off_the_window.y());
    if (!display.xdotool({"mousemove", away_x, away_y}))
        return "xdotool could not move the pointer";
    QProcess hub;
    hub.setProcessEnvironment(environment);
    hub.setWorkingDirectory(folder);
    hub.setChildProcessModifier([] {
        end_with_the_test();
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
    });
    hub.start(HUB_BINARY, {});
    if (!hub.waitForStarted())
        return "the hub did not start";
    const auto running = [&hub] { return hub.state() == QProcess::Running; };
    QString window;
    static_cast<void>(QTest::qWaitFor(
        [&] { return !running() || !(window = display.hub_window()).isEmpty(); }, 60000));
    const QRect page(sidebar_width, 0, 1024 - sidebar_width, 720);
    if (running() && !window.isEmpty()) {
        look.projects = display.settled(window);
        if (!look.projects.isNull() &&
            display.click(window, installations_entry, {"mousemove", away_x, away_y}))
            look.installations = display.settled(window, page, look.projects.copy(page));
    }
    // A crash may come once the window has been drawn.
    QCoreApplication::processEvents();
    const bool ran = running();
    hub.kill();
    hub.waitForFinished();
    if (written)
        *written = hub.readAllStandardError();
    if (!ran) {
        return "the hub ended (" + ending(hub) +
               "): " + QString::fromUtf8(written ? *written : hub.readAllStandardError());
    }
    if (window.isEmpty())
        return "the hub's window never showed";
    if (look.projects.isNull() || look.installations.isNull())
        return "the window never settled on the projects and the installations page";
    return {};
}

} // namespace

Q_DECLARE_METATYPE(std::string)

class TestHubApp : public QObject {
    Q_OBJECT

    // The look of the hub on a display of the tests' own with no setting that could change it,
    // drawn with the renderer named ("software" or the default), taken once for every row;
    // nothing, with the test skipped or failed, when it cannot be taken.
    const Look* plain_look(const QString& renderer) {
        if (!look_display_)
            look_display_ = std::make_unique<VirtualDisplay>();
        if (!look_display_->can_grab()) {
            QTest::qSkip("needs Xvfb, xdotool and ImageMagick's import", __FILE__, __LINE__);
            return nullptr;
        }
        if (const auto taken = plain_looks_.find(renderer); taken != plain_looks_.end())
            return &taken->second;
        QTemporaryDir dir;
        thirty_projects(fs::path(dir.path().toStdString()));
        QProcessEnvironment environment = display_environment(*look_display_);
        if (renderer != "default")
            environment.insert("QT_QUICK_BACKEND", renderer);
        Look look;
        if (const QString failed = take_look(*look_display_, environment, dir.path(), look);
            !failed.isEmpty()) {
            QTest::qFail(qPrintable("without any setting: " + failed), __FILE__, __LINE__);
            return nullptr;
        }
        return &plain_looks_.emplace(renderer, std::move(look)).first->second;
    }

    std::unique_ptr<VirtualDisplay> look_display_;
    std::map<QString, Look> plain_looks_;

private slots:
    void first_push_shows_the_scanned_state() {
        const Hub hub(two_projects);
        QCOMPARE(hub.column("projectModel", "path"),
                 (QStringList{"./b.tarv", "./a.tarv", "./old.tarv"}));
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"b", "a", "old"}));
        QCOMPARE(hub.column("projectModel", "modifiedText"),
                 (QStringList{"15/12/2024 09:00", "31/01/2020 10:00", "31/01/2020 09:59"}));
        QCOMPARE(hub.column("projectModel", "sizeText").mid(0, 2), (QStringList{"1.3 KB", "2 B"}));
        QCOMPARE(
            hub.column("versionModel", "version"),
            (QStringList{"12.5", "12.4", "12.3", "12.2", "12.1", "12", "11.9", "11.8", "10.9"}));
        QCOMPARE(hub.column("versionModel", "installed"),
                 (QStringList{"true", "false", "false", "false", "false", "false", "false", "false",
                              "false"}));
        QCOMPARE(hub.column("versionModel", "installState"), QStringList(9, "idle"));
        QCOMPARE(hub.get("currentVersion").toString(), QStringLiteral("12.5"));
        QCOMPARE(hub.get("projectsFolder").toString(), QStringLiteral("."));
        QCOMPARE(hub.get("installFolder").toString(), QStringLiteral("."));
        QCOMPARE(hub.get("hasUninstalledVersions").toBool(), true);
        QCOMPARE(hub.get("newProjectDialogOpen").toBool(), false);
        QCOMPARE(hub.get("newProjectName").toString(), QString());
        QCOMPARE(hub.get("currentPage").toInt(), 0);
    }

    void navigate_stores_the_page_alone() {
        const Hub hub;
        hub.mark_pushed_values();
        QVERIFY(QMetaObject::invokeMethod(hub.ui(), "navigate", Q_ARG(int, 7)));
        QCOMPARE(hub.get("currentPage").toInt(), 7);
        QVERIFY(!hub.pushed());
    }

    // Every keystroke pushes the project list again; with nothing changed the views hear nothing.
    void search_pushes_the_unfiltered_list_alone() {
        const Hub hub(two_projects);
        hub.mark_pushed_values();
        QAbstractItemModel* model = hub.model("projectModel");
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
        hub.raise("searchChanged", QStringLiteral("b"));
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"b", "a", "old"}));
        QCOMPARE(changed.size() + removed.size(), 0);
        QCOMPARE(inserted.size() + reset.size() + layout.size(), 0);
        QVERIFY(!hub.pushed());
        const std::lock_guard lock(hub.state->mutex);
        QCOMPARE(hub.state->data.search_text, std::string("b"));
    }

    // A keystroke hands the window the rows it pushed last; whatever reads the folder again
    // after keystrokes still shows what it found, and the keystrokes after it keep that.
    void keystrokes_keep_what_the_folder_shows_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("a_size");
        QTest::newRow("a new file, refreshed")
            << "new file" << QStringList{"c", "b", "a", "old"} << "2 B";
        QTest::newRow("a file grown, refreshed")
            << "grown" << QStringList{"b", "a", "old"} << "2.0 KB";
        QTest::newRow("a project deleted") << "delete" << QStringList{"b", "old"} << QString();
        QTest::newRow("a project created, the editor does not start")
            << "create" << QStringList{"Cena", "b", "a", "old"} << "2 B";
        QTest::newRow("another folder chosen") << "folder" << QStringList{"elsewhere"} << QString();
    }
    void keystrokes_keep_what_the_folder_shows() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        QFETCH(QString, a_size);
        Hub hub(two_projects);
        QTemporaryDir other;
        write_file(fs::path(other.path().toStdString()) / "elsewhere.tarv", "");
        for (const QString& typed : {"x", "xy", "x"})
            hub.raise("searchChanged", typed);
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"b", "a", "old"}));

        if (change == "new file" || change == "grown") {
            if (change == "new file")
                write_file(hub.root / "c.tarv", "");
            else
                write_file(hub.root / "a.tarv", std::string(2048, 'a'));
            set_write_time(hub.root / "a.tarv", t_2020);
            hub.raise("refreshProjects");
        } else if (change == "delete") {
            hub.raise("deleteProject", QStringLiteral("./a.tarv"));
        } else if (change == "create") {
            hub.editor_starts = false;
            hub.raise("createProject", QStringLiteral("Cena"));
        } else {
            hub.folder_choices.push_back(other.path().toStdString());
            hub.raise("chooseProjectsFolder");
        }

        for (const QString& typed : {"", "z"}) {
            QCOMPARE(hub.column("projectModel", "displayName"), names);
            if (!a_size.isEmpty())
                QCOMPARE(hub.column("projectModel", "sizeText").at(names.indexOf("a")), a_size);
            hub.raise("searchChanged", typed);
        }
        QCOMPARE(hub.column("projectModel", "displayName"), names);
    }

    void refresh_rescans() {
        const Hub hub(two_projects);
        write_file(hub.root / "c.tarv", "");
        hub.mark_pushed_values();
        hub.raise("refreshProjects");
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"c", "b", "a", "old"}));
        QVERIFY(hub.pushed());
    }

    void delete_removes_a_listed_file_but_no_folder() {
        const Hub hub(two_projects);
        hub.mark_pushed_values();
        hub.raise("deleteProject", QStringLiteral("./a.tarv"));
        QVERIFY(!fs::exists(hub.root / "a.tarv"));
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"b", "old"}));
        QVERIFY(hub.pushed());
        hub.raise("deleteProject", QStringLiteral("./old.tarv"));
        hub.raise("deleteProject", QStringLiteral("./notes.txt"));
        QVERIFY(fs::is_directory(hub.root / "old.tarv"));
        QVERIFY(fs::exists(hub.root / "notes.txt"));
        QCOMPARE(hub.column("projectModel", "displayName"), (QStringList{"b", "old"}));
    }

    void create_project_writes_and_starts_the_editor_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::string>("file");
        QTest::addColumn<bool>("starts");
        QTest::newRow("a new name")
            << QStringLiteral("  Minha Cena  ") << std::string("Minha Cena.tarv") << true;
        QTest::newRow("nothing typed") << QString() << std::string("projeto.tarv") << true;
        QTest::newRow("an existing name") << QStringLiteral("b") << std::string("b.tarv") << false;
        QTest::newRow("a path") << QStringLiteral("../b") << std::string() << false;
    }
    void create_project_writes_and_starts_the_editor() {
        QFETCH(QString, typed);
        QFETCH(std::string, file);
        QFETCH(bool, starts);
        Hub hub(two_projects);
        const std::vector<std::string> before = names_in(hub.root);
        const std::string b_before = read_file(hub.root / "b.tarv");
        hub.mark_pushed_values();
        hub.raise("createProject", typed);

        if (starts) {
            const std::string name = file.substr(0, file.size() - 5);
            QCOMPARE(read_file(hub.root / file), project_file_bytes(name));
            QCOMPARE(hub.started.size(), std::size_t(1));
            QCOMPARE(hub.started[0].first, editor_file_name());
            QCOMPARE(hub.started[0].second, "./" + file);
            QCOMPARE(hub.exits, std::vector<int>{0});
            // Not rescanned: the new file shows after the next scan.
            QVERIFY(
                !hub.column("projectModel", "path").contains(QString::fromStdString("./" + file)));
        } else {
            QCOMPARE(names_in(hub.root), before);
            QCOMPARE(read_file(hub.root / "b.tarv"), b_before);
            QVERIFY(hub.started.empty());
            QVERIFY(hub.exits.empty());
        }
        // Had the editor really started the hub would have ended; otherwise the dialog closes.
        QVERIFY(hub.pushed());
    }

    void create_default_project_writes_novo_projeto() {
        Hub hub;
        hub.raise("createDefaultProject");
        QCOMPARE(read_file(hub.root / "novo_projeto.tarv"), project_file_bytes("novo_projeto"));
        QCOMPARE(hub.started.size(), std::size_t(1));
        QCOMPARE(hub.started[0].second, std::string("./novo_projeto.tarv"));
    }

    void cancel_pushes_the_closed_dialog() {
        const Hub hub;
        hub.mark_pushed_values();
        hub.raise("cancelNewProject");
        QVERIFY(hub.pushed());
    }

    void choosing_a_projects_folder_rescans_it() {
        Hub hub(two_projects);
        QTemporaryDir other;
        const fs::path folder(other.path().toStdString());
        write_file(folder / "elsewhere.tarv", "");

        hub.mark_pushed_values();
        hub.raise("chooseProjectsFolder"); // cancelled
        QVERIFY(!hub.pushed());
        QCOMPARE(hub.model("projectModel")->rowCount(), 3);

        hub.folder_choices.push_back(folder.native());
        hub.raise("chooseProjectsFolder");
        QCOMPARE(hub.get("projectsFolder").toString(), other.path());
        QCOMPARE(hub.column("projectModel", "path"),
                 QStringList{QString::fromStdString((folder / "elsewhere.tarv").native())});
        QVERIFY(hub.pushed());
    }

    void opening_a_project_starts_the_editor_and_pushes_nothing() {
        Hub hub(two_projects);
        hub.mark_pushed_values();
        hub.raise("openProject", QStringLiteral("./b.tarv"));
        hub.raise("openProjectFile"); // cancelled
        hub.file_choices.push_back("/somewhere/else/x y.tarv");
        hub.raise("openProjectFile");
        QCOMPARE(hub.started, (std::vector<std::pair<std::string, std::string>>{
                                  {editor_file_name(), "./b.tarv"},
                                  {editor_file_name(), "/somewhere/else/x y.tarv"}}));
        QCOMPARE(hub.exits, (std::vector<int>{0, 0}));
        QVERIFY(!hub.pushed());
    }

    void choosing_an_install_folder_shows_it() {
        Hub hub;
        hub.raise("chooseInstallFolder"); // cancelled
        QCOMPARE(hub.get("installFolder").toString(), QStringLiteral("."));
        hub.folder_choices.push_back("/opt/Tarvendale");
        hub.raise("chooseInstallFolder");
        QCOMPARE(hub.get("installFolder").toString(), QStringLiteral("/opt/Tarvendale"));
        QVERIFY(names_in(hub.root).empty()); // nothing is written there
    }

    void installs_and_uninstalls_versions() {
        const Hub hub;
        hub.raise("installVersion", QStringLiteral("12.4"));
        QCOMPARE(hub.version_role("12.4", "installState").toString(),
                 QStringLiteral("downloading"));
        QCOMPARE(hub.version_role("12.4", "progressText").toString(), QStringLiteral("0%"));
        QCOMPARE(hub.version_role("12.4", "downloadSizeText").toString(), QStringLiteral("49 MB"));
        QTRY_VERIFY_WITH_TIMEOUT(hub.version_role("12.4", "installed").toBool(), 60000);
        QCOMPARE(hub.version_role("12.4", "installState").toString(), QStringLiteral("idle"));
        QCOMPARE(hub.version_role("12.4", "downloadSizeText").toString(), QString());
        QVERIFY(hub.get("hasUninstalledVersions").toBool());

        for (const QString& version : hub.column("versionModel", "version"))
            if (!hub.version_role(version, "installed").toBool())
                hub.raise("installVersion", version);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.get("hasUninstalledVersions").toBool(), 60000);
        QCOMPARE(hub.column("versionModel", "installed"), QStringList(9, "true"));

        hub.raise("uninstallVersion", QStringLiteral("12.5"));
        QVERIFY(!hub.version_role("12.5", "installed").toBool());
        QVERIFY(hub.version_role("12.5", "isCurrent").toBool());
        QVERIFY(hub.get("hasUninstalledVersions").toBool());
    }

    // The tests shorten the simulated installation; the hub itself takes the real timing.
    void the_hub_installs_on_the_real_timing() {
        const Hub hub;
        QCOMPARE(native_services(*hub.window).install_timing, InstallTiming{});
    }

    void starts_a_real_program_with_one_argument_data() {
        QTest::addColumn<std::string>("argument");
        QTest::newRow("blanks") << std::string(" a  b ");
        QTest::newRow("quotes") << std::string("\"double\" 'single'");
        QTest::newRow("shell syntax") << std::string("$(touch pwned); `touch pwned` | & *");
        QTest::newRow("an option") << std::string("--help");
        QTest::newRow("non-ASCII") << std::string("Animação 🎬.tarv");
    }
    void starts_a_real_program_with_one_argument() {
        QFETCH(std::string, argument);
        const Hub hub;
        write_editor(hub.root / "editor");
        const HubServices native = native_services(*hub.window);
        QVERIFY(native.launcher.start_detached((hub.root / "editor").native(), argument));
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(hub.root / "argv.txt"), 60000);
        QCOMPARE(read_file(hub.root / "argv.txt"), "1\n" + argument);
        QVERIFY(!fs::exists(hub.root / "pwned"));
    }

    // With nothing found by probing, the bare name goes through the program search.
    void starts_the_editor_by_bare_name() {
        const Hub hub;
        fs::create_directory(hub.root / "path");
        write_editor(hub.root / "path" / editor_file_name());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString((hub.root / "path").native()) + ':' + path);
        EditorLauncher launcher = native_services(*hub.window).launcher;
        std::vector<int> exits;
        launcher.executable_path = [&] { return hub.root / "bin" / "hub"; };
        launcher.exit_process = [&](int code) { exits.push_back(code); };
        const bool started = launch_editor("./x.tarv", launcher);
        qputenv("PATH", path);
        QVERIFY(started);
        QCOMPARE(exits, std::vector<int>{0});
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(hub.root / "argv.txt"), 60000);
        QCOMPARE(read_file(hub.root / "argv.txt"), std::string("1\n./x.tarv"));
    }

    void a_failed_start_keeps_the_hub_running_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("not executable") << true;
        QTest::newRow("missing") << false;
    }
    void a_failed_start_keeps_the_hub_running() {
        QFETCH(bool, exists);
        Hub hub;
        fs::create_directories(hub.root / "target/debug");
        if (exists)
            write_editor(hub.root / "target/debug" / editor_file_name(), false);
        EditorLauncher launcher = native_services(*hub.window).launcher;
        launcher.executable_path = [&] { return hub.root / "tarvendale-hub"; };
        launcher.exit_process = [&](int code) { hub.exits.push_back(code); };
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(hub.root.native()));
        bool started = true;
        const std::string error =
            standard_error_of([&] { started = launch_editor("./x.tarv", launcher); });
        qputenv("PATH", path);
        QVERIFY(!started);
        QVERIFY(hub.exits.empty());
        // One line that names the program and says why it did not start.
        QVERIFY2(error.starts_with("Error: ") &&
                     error.find(editor_file_name()) != std::string::npos,
                 error.c_str());
        QCOMPARE(std::count(error.begin(), error.end(), '\n'), 1);
        QVERIFY(error.ends_with('\n'));
    }

    // The hub goes on, so what it wrote must be in the list it shows; standard error says why
    // the editor did not start or the file was not written.
    void creating_without_a_started_editor_shows_the_result_data() {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<std::string>("folder");
        QTest::addColumn<std::string>("file");
        QTest::addColumn<bool>("written");
        QTest::newRow("the editor does not start")
            << QStringLiteral("createProject") << std::string(".") << std::string("Cena.tarv")
            << true;
        QTest::newRow("the default project, the editor does not start")
            << QStringLiteral("createDefaultProject") << std::string(".")
            << std::string("novo_projeto.tarv") << true;
        QTest::newRow("no such projects folder")
            << QStringLiteral("createProject") << std::string("missing") << std::string("Cena.tarv")
            << false;
    }
    void creating_without_a_started_editor_shows_the_result() {
        QFETCH(QString, callback);
        QFETCH(std::string, folder);
        QFETCH(std::string, file);
        QFETCH(bool, written);
        Hub hub(two_projects);
        hub.editor_starts = false;
        hub.folder_choices.push_back(folder);
        hub.raise("chooseProjectsFolder");
        hub.mark_pushed_values();

        const std::string error = standard_error_of([&] {
            if (callback == "createProject")
                hub.raise("createProject", QStringLiteral(" Cena "));
            else
                hub.raise("createDefaultProject");
        });

        QVERIFY(hub.pushed());
        QVERIFY(hub.exits.empty());
        const QString path = QString::fromStdString(folder + "/" + file);
        if (written) {
            QCOMPARE(hub.started.size(), std::size_t(1));
            QCOMPARE(hub.column("projectModel", "path").first(), path);
            QCOMPARE(hub.model("projectModel")->rowCount(), 4);
            // Here the recorded start fails without a reason; the real one says it.
            QCOMPARE(error, std::string());
        } else {
            QVERIFY(hub.started.empty());
            QVERIFY2(error.starts_with("Error: ") &&
                         error.find(path.toStdString()) != std::string::npos,
                     error.c_str());
            QCOMPARE(std::count(error.begin(), error.end(), '\n'), 1);
        }
    }

    // The hub must neither hang on a font file nor read an endless or huge one whole; what it
    // passes over that is there says so in one line, a missing file says nothing.
    void skips_font_files_it_must_not_read_data() {
        QTest::addColumn<std::string>("kind");
        QTest::addColumn<bool>("says_so");
        QTest::newRow("missing") << std::string("missing") << false;
        QTest::newRow("a link to nowhere") << std::string("dangling") << false;
        QTest::newRow("a FIFO") << std::string("fifo") << true;
        QTest::newRow("a link to an endless device") << std::string("zero") << true;
        QTest::newRow("a folder") << std::string("folder") << true;
        QTest::newRow("one byte over 16 MiB") << std::string("over") << true;
        QTest::newRow("a sparse 3 GB file") << std::string("sparse") << true;
        QTest::newRow("exactly 16 MiB, read") << std::string("limit") << false;
    }
    void skips_font_files_it_must_not_read() {
        QFETCH(std::string, kind);
        QFETCH(bool, says_so);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        const fs::path font = folder / "Poppins-Medium.ttf";
        constexpr std::uintmax_t limit = 16 * 1024 * 1024;
        if (kind == "dangling")
            fs::create_symlink(folder / "nowhere", font);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(font.c_str(), 0600), 0);
        if (kind == "zero")
            fs::create_symlink("/dev/zero", font);
        if (kind == "folder")
            fs::create_directory(font);
        const std::map<std::string, std::uintmax_t> sizes{
            {"over", limit + 1}, {"sparse", std::uintmax_t(3) << 30}, {"limit", limit}};
        if (const auto size = sizes.find(kind); size != sizes.end()) {
            write_file(font, "");
            fs::resize_file(font, size->second);
        }
        const QStringList before = QFontDatabase::families();

        const std::string error = standard_error_of([&] { register_fonts(folder); });

        QCOMPARE(QFontDatabase::families(), before);
        if (says_so) {
            QVERIFY2(error.find(font.native()) != std::string::npos, error.c_str());
            QCOMPARE(std::count(error.begin(), error.end(), '\n'), 1);
            QVERIFY(error.ends_with('\n'));
        } else {
            QCOMPARE(error, std::string());
        }
    }

    // The five faces' files are read and nothing else, each registered under the family, style
    // and weight its own data carry. Every font here carries a family of its own, made up for the
    // test, so the font collection tells which files were read.
    void registers_the_fonts_it_can_read() {
        const QStringList before = QFontDatabase::families();
        register_fonts("no-such-folder");
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        write_file(folder / "Poppins-Regular.ttf", "not a font");
        register_fonts(folder);
        QCOMPARE(QFontDatabase::families(), before);

        struct Face {
            const char* file;
            const char* style;
            int weight;
            bool read;
        };
        const Face faces[] = {
            {"Poppins-Regular.ttf", "Regular", 400, true},
            {"Poppins-Medium.ttf", "Medium", 500, true},
            {"Poppins-SemiBold.ttf", "SemiBold", 600, true},
            {"Poppins-Bold.ttf", "Bold", 700, true},
            {"Poppins-ExtraBold.ttf", "ExtraBold", 800, true},
            {"Poppins-Light.ttf", "Light", 300, false},
            {"poppins-bold.ttf", "Bold", 700, false},
            {"Poppins-Bold.otf", "Bold", 700, false},
            {"Poppins-Bold.ttf.part", "Bold", 700, false},
        };
        const auto family = [](std::size_t i) { return "Hub Test Face " + std::to_string(i); };
        QStringList expected;
        for (std::size_t i = 0; i < std::size(faces); ++i) {
            write_file(folder / faces[i].file,
                       test_font(family(i), faces[i].style, faces[i].weight));
            if (faces[i].read)
                expected << QString::fromStdString(family(i));
        }
        register_fonts(folder);
        QStringList added = QFontDatabase::families();
        added.removeIf([&](const QString& name) { return before.contains(name); });
        QCOMPARE(added, expected);
        for (std::size_t i = 0; i < std::size(faces); ++i) {
            if (!faces[i].read)
                continue;
            const QString name = QString::fromStdString(family(i));
            QCOMPARE(QFontDatabase::styles(name), QStringList{faces[i].style});
            QCOMPARE(QFontDatabase::weight(name, faces[i].style), faces[i].weight);
        }
    }

    void a_window_that_cannot_be_created_ends_with_an_error_data() {
        QTest::addColumn<bool>("error_pipe_closed");
        QTest::newRow("standard error read") << false;
        QTest::newRow("standard error a pipe closed at the far end") << true;
    }
    void a_window_that_cannot_be_created_ends_with_an_error() {
        QFETCH(bool, error_pipe_closed);
        QTemporaryDir dir;
        QProcess hub;
        if (error_pipe_closed) {
            // The default action for SIGPIPE, as a shell would give it, and a pipe whose reader
            // is gone as standard error.
            hub.setChildProcessModifier([] {
                std::signal(SIGPIPE, SIG_DFL);
                int ends[2];
                if (::pipe(ends) == 0) {
                    ::close(ends[0]);
                    ::dup2(ends[1], 2);
                    ::close(ends[1]);
                }
            });
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        hub.setProcessEnvironment(environment);
        hub.setWorkingDirectory(dir.path());
        hub.start(HUB_BINARY, {});
        QVERIFY(hub.waitForFinished(60000));
        QCOMPARE(hub.exitStatus(), QProcess::NormalExit);
        QCOMPARE(hub.exitCode(), 1);
        if (!error_pipe_closed) {
            const QByteArray error = hub.readAllStandardError();
            QVERIFY2(error.startsWith("Error: "), error.constData());
            QVERIFY(error.endsWith('\n'));
            // Each of Qt's complaints follows on a line of its own, with its category.
            QVERIFY2(error.contains("\nqt.qpa.xcb: could not connect to display"),
                     error.constData());
        }
        QVERIFY(QDir(dir.path()).isEmpty()); // and wrote nothing
    }

    // Qt's complaints while the window is being built are held back, then written as Qt writes
    // them, with or without a category, under the default format or the one the user set. The
    // hub's own line about the graphics it draws with keeps its place among them, as it stands.
    void start_up_messages_go_out_as_qt_writes_them_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("default format") << QString() << QString();
        QTest::newRow("format with category and type")
            << "%{if-category}[%{category}] %{endif}%{type}: %{message}"
            << "critical: ";
    }
    void start_up_messages_go_out_as_qt_writes_them() {
        QFETCH(QString, pattern);
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        const QString runtime = dir.filePath("missing/runtime");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QSG_RHI_BACKEND", "d3d11");
        environment.remove("QT_MESSAGE_PATTERN");
        if (!pattern.isEmpty())
            environment.insert("QT_MESSAGE_PATTERN", pattern);
        QProcess hub;
        hub.setProcessEnvironment(environment);
        hub.setWorkingDirectory(dir.path());
        hub.start(HUB_BINARY, {});
        QVERIFY(hub.waitForStarted());
        QByteArray error;
        QTRY_VERIFY_WITH_TIMEOUT((error += hub.readAllStandardError()).count('\n') >= 2, 60000);
        hub.kill();
        hub.waitForFinished();
        const QStringList lines = QString::fromUtf8(error).split('\n');
        QCOMPARE(lines.value(0), prefix + "QStandardPaths: error creating runtime directory '" +
                                     runtime + "' (No such file or directory)");
        QCOMPARE(lines.value(1),
                 QStringLiteral("Warning: QSG_RHI_BACKEND=d3d11 is ignored: Direct3D 11 is not "
                                "available here"));
    }

    // A launcher may start the hub with standard input, output or error closed. What the hub
    // opens first, the display connection, must not take their place: a warning at start-up
    // written into it keeps the window from ever showing, and the editor's error written there
    // later freezes it. Each row has both, and every place closed.
    void closed_standard_descriptors_take_nothing_data() {
        QTest::addColumn<int>("closed"); // a bit for each of 0, 1 and 2
        for (int closed = 1; closed < 8; ++closed) {
            QByteArray name = "closed:";
            for (int fd = 0; fd < 3; ++fd) {
                if (closed & (1 << fd))
                    name += ' ' + QByteArray::number(fd);
            }
            QTest::newRow(name.constData()) << closed;
        }
    }
    void closed_standard_descriptors_take_nothing() {
        QFETCH(int, closed);
        const VirtualDisplay display;
        if (!display.started())
            QSKIP("needs Xvfb, xdotool and ImageMagick's import");
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        QProcessEnvironment environment = creating_environment(display, dir);
        // Qt warns that it cannot make the runtime folder.
        environment.insert("XDG_RUNTIME_DIR", dir.filePath("missing/runtime"));
        // Nothing of the window is hovered until the test points at it.
        QVERIFY(display.point_off_the_window());
        QProcess hub;
        hub.setProcessEnvironment(environment);
        hub.setWorkingDirectory(dir.path());
        hub.setChildProcessModifier([closed] {
            end_with_the_test();
            for (int fd = 0; fd < 3; ++fd) {
                if (closed & (1 << fd))
                    ::close(fd);
            }
        });
        hub.start(HUB_BINARY, {});
        QVERIFY(hub.waitForStarted());
        const auto running = [&hub] { return hub.state() == QProcess::Running; };
        // Which of 0, 1 and 2 is a socket (the display connection), if any.
        const auto lent = [&hub] {
            std::string sockets;
            for (int fd = 0; fd < 3; ++fd) {
                const fs::path link =
                    "/proc/" + std::to_string(hub.processId()) + "/fd/" + std::to_string(fd);
                std::error_code error;
                const std::string target = fs::read_symlink(link, error).native();
                if (target.starts_with("socket:"))
                    sockets += link.native() + " is " + target + "\n";
            }
            return sockets;
        };
        // A search may fail while windows come and go; it is simply made again.
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !running() || !lent().empty() || !(window = display.hub_window()).isEmpty();
            },
            60000));
        HubLog log(hub, !(closed & 4));
        // How the hub ended, with what it wrote where the row left standard error open.
        const auto ended = [&] {
            return ("the hub ended (" + ending(hub) + ") ").toUtf8() + log.text();
        };
        QVERIFY2(running(), ended().constData());
        QVERIFY2(lent().empty(), lent().c_str());

        // Each creation writes the project file, then says on standard error that the editor
        // did not start. A failure names the step, with what the hub wrote by then: its
        // judgement of each press among it.
        const auto failure = [&](const QString& what, const QString& failed) {
            if (!running())
                return ended();
            return (what + ", at " + failed + "; the hub wrote:\n").toUtf8() +
                   (log.open() ? log.text() : "nothing that can be read: standard error is closed");
        };
        const QString cena = create_project(display, window, log, root, "Cena");
        QVERIFY2(cena.isEmpty(), failure("Cena was not created", cena).constData());
        for (const QPoint entry : {about_entry, projects_entry}) {
            const QString switched = display.click_and_see(window, entry, log);
            QVERIFY2(switched.isEmpty(), failure("no page switch", switched).constData());
        }
        // The dialog has closed and opens empty again: the window still answers.
        const QString dois = create_project(display, window, log, root, "Dois");
        QVERIFY2(dois.isEmpty(), failure("Dois was not created", dois).constData());
        QVERIFY2(running(), ended().constData());
        hub.kill();
        hub.waitForFinished();
    }

    // A press acts on what the window shows: one on the new-project dialog's name field made
    // before the window has shown the dialog finds no field there and acts on nothing, nor do
    // the keys typed after it, so "Criar" then creates nothing. The hub is held (stopped) while
    // both clicks and the keys are made, so the press on the field is made before the dialog can
    // be drawn, however fast the hub draws it.
    void the_name_field_takes_a_press_once_the_dialog_shows_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("pressed before the dialog shows") << true;
        QTest::newRow("pressed once the dialog shows") << false;
    }
    void the_name_field_takes_a_press_once_the_dialog_shows() {
        QFETCH(bool, held);
        const VirtualDisplay display;
        if (!display.can_grab())
            QSKIP("needs Xvfb, xdotool and ImageMagick's import");
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        // Nothing of the window is hovered until the test points at it.
        QVERIFY(display.point_off_the_window());
        QProcess hub;
        hub.setProcessEnvironment(creating_environment(display, dir));
        hub.setWorkingDirectory(dir.path());
        hub.setChildProcessModifier(end_with_the_test);
        hub.start(HUB_BINARY, {});
        QVERIFY(hub.waitForStarted());
        HubLog log(hub, true);
        QString window;
        QVERIFY(QTest::qWaitFor(
            [&] { return !log.running() || !(window = display.hub_window()).isEmpty(); }, 60000));
        QVERIFY2(log.running(), log.text().constData());
        const auto said = [&](const QString& failed) {
            return (failed + "; the hub wrote:\n").toUtf8() + log.text();
        };

        if (held) {
            QVERIFY(display.point_at(window, new_project_button));
            QVERIFY(!display.settled(window).isNull());
            const qsizetype from = log.end();
            // A stopped process reads nothing: the clicks and the keys wait for it in the
            // order the display stamped them.
            QCOMPARE(::kill(hub.processId(), SIGSTOP), 0);
            const bool made = display.click(window, new_project_button) &&
                              display.click(window, project_name_field, {"type", "Cedo"});
            QCOMPARE(::kill(hub.processId(), SIGCONT), 0);
            QVERIFY(made);
            HubLog::Presses seen;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             seen = log.presses_since(from);
                             return !log.running() || (seen.judged.size() == 2 && seen.all_shown);
                         },
                         60000),
                     log.text().constData());
            QVERIFY2(seen.judged == (QByteArrayList{"acts", "dropped"}), log.text().constData());
        } else {
            const QString opened = display.click_and_see(window, new_project_button, log);
            QVERIFY2(opened.isEmpty(), said(opened).constData());
            const QString typed = display.type_into(window, project_name_field, "Cedo", log);
            QVERIFY2(typed.isEmpty(), said(typed).constData());
        }
        const QString created = display.click_and_see(window, create_button, log);
        QVERIFY2(created.isEmpty(), said(created).constData());
        QCOMPARE(fs::exists(root / "Cedo.tarv"), !held);
        QVERIFY2(log.running(), log.text().constData());
        hub.kill();
        hub.waitForFinished();
    }

    // The controls' style is built in: no style that the desktop or the user names, installed
    // or not, stops the start or changes a pixel of the two pages whose scroll bars stand. Both
    // runs draw with the software renderer, which draws the same scene alike every time: the
    // OpenGL rasteriser here shades glyph edges a level or two apart from one run to the next,
    // which is more than the Basic style's bar differs from the hub's.
    void the_look_is_the_hubs_own_whatever_style_is_named_data() {
        QTest::addColumn<QStringList>("variables"); // "{conf}": the path of the conf file
        QTest::addColumn<QString>("conf");          // a qtquickcontrols2.conf, if any
        QTest::addColumn<bool>("conf_in_working_folder");
        for (const QString& variable :
             {"QT_STYLE_OVERRIDE=kvantum", "QT_STYLE_OVERRIDE=Breeze", "QT_STYLE_OVERRIDE=Windows",
              "QT_QUICK_CONTROLS_STYLE=org.kde.desktop", "QT_QUICK_CONTROLS_STYLE=Material",
              "QT_QUICK_CONTROLS_STYLE=Universal", "QT_QUICK_CONTROLS_STYLE=Basic",
              "QT_QUICK_CONTROLS_STYLE=Imagine"})
            QTest::newRow(variable.toUtf8().constData())
                << QStringList{variable} << QString() << false;
        QTest::newRow("a style that is not installed, and Material to fall back on")
            << QStringList{"QT_QUICK_CONTROLS_STYLE=NoSuchStyle",
                           "QT_QUICK_CONTROLS_FALLBACK_STYLE=Material"}
            << QString() << false;
        QTest::newRow("QT_QUICK_CONTROLS_CONF naming a file that chooses Material")
            << QStringList{"QT_QUICK_CONTROLS_CONF={conf}"} << "[Controls]\nStyle=Material\n"
            << false;
        QTest::newRow("a qtquickcontrols2.conf in the working folder that chooses Universal")
            << QStringList{} << "[Controls]\nStyle=Universal\n"
            << true;
    }
    void the_look_is_the_hubs_own_whatever_style_is_named() {
        QFETCH(QStringList, variables);
        QFETCH(QString, conf);
        QFETCH(bool, conf_in_working_folder);
        const Look* plain = plain_look("software");
        if (!plain)
            return;
        QTemporaryDir dir;
        const fs::path root(dir.path().toStdString());
        thirty_projects(root);
        QTemporaryDir conf_dir;
        const fs::path conf_file =
            fs::path((conf_in_working_folder ? dir : conf_dir).path().toStdString()) /
            "qtquickcontrols2.conf";
        if (!conf.isEmpty())
            write_file(conf_file, conf.toStdString());
        QProcessEnvironment environment = display_environment(*look_display_);
        environment.insert("QT_QUICK_BACKEND", "software");
        for (const QString& variable : variables) {
            environment.insert(
                variable.section('=', 0, 0),
                variable.section('=', 1).replace("{conf}", QString::fromStdString(conf_file)));
        }
        Look look;
        const QString failed = take_look(*look_display_, environment, dir.path(), look);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(differing_pixels(look.projects, plain->projects), 0);
        QCOMPARE(differing_pixels(look.installations, plain->installations), 0);
    }

    // A graphics interface that the environment names and the machine cannot give is left for
    // the default one, with one line on standard error: the hub starts, and looks as it does
    // without the setting. Drawn with OpenGL, whose glyph edges move a level or two between
    // runs (above): a pixel counts as changed when it moves by more than 8.
    void graphics_the_machine_cannot_give_are_left_for_the_default_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("written"); // the one line, or its start if it ends in "("
        QTest::addColumn<bool>("may_work");   // where a driver is installed it draws, silently
        QTest::newRow("Vulkan")
            << "vulkan"
            << "Warning: QSG_RHI_BACKEND=vulkan is ignored: Vulkan is not available here (" << true;
        QTest::newRow("Direct3D 11")
            << "d3d11"
            << "Warning: QSG_RHI_BACKEND=d3d11 is ignored: Direct3D 11 is not available here"
            << false;
        QTest::newRow("Metal")
            << "metal"
            << "Warning: QSG_RHI_BACKEND=metal is ignored: Metal is not available here" << false;
        QTest::newRow("an unknown name")
            << "no-such-api"
            << "Unknown key \"no-such-api\" for QSG_RHI_BACKEND, falling back to default backend."
            << false;
    }
    void graphics_the_machine_cannot_give_are_left_for_the_default() {
        QFETCH(QString, backend);
        QFETCH(QString, written);
        QFETCH(bool, may_work);
        const Look* plain = plain_look("default");
        if (!plain)
            return;
        QTemporaryDir dir;
        thirty_projects(fs::path(dir.path().toStdString()));
        // A runtime folder that Qt takes without a word, whatever the test's own environment.
        const QTemporaryDir runtime;
        QProcessEnvironment environment = display_environment(*look_display_);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QSG_RHI_BACKEND", backend);
        Look look;
        QByteArray error;
        const QString failed = take_look(*look_display_, environment, dir.path(), look, &error);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString said = QString::fromUtf8(error);
        if (!(may_work && said.isEmpty())) {
            QVERIFY2(said.endsWith('\n') && said.count('\n') == 1, qPrintable(said));
            if (written.endsWith('('))
                QVERIFY2(said.startsWith(written) && said.endsWith(")\n"), qPrintable(said));
            else
                QCOMPARE(said, written + '\n');
        }
        QCOMPARE(differing_pixels(look.projects, plain->projects, 8), 0);
        QCOMPARE(differing_pixels(look.installations, plain->installations, 8), 0);
    }

    // Where OpenGL cannot start, the hub draws with the software renderer and says so in one
    // line: it starts, and looks as it does with that renderer named. No GLX or EGL integration
    // stands for a display with no OpenGL; indirect GLX for an X server reached over the network,
    // which refuses it by default and otherwise gives a context of no version, or 1.4, in which
    // nothing of Qt Quick compiles. Each runs on a display of its own, started as the row says.
    void opengl_that_cannot_start_leaves_the_software_renderer_data() {
        QTest::addColumn<QStringList>("server_options");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("lead"); // how the one line begins
        const QString lead = "Warning: OpenGL is not available here (";
        QTest::newRow("no GLX or EGL integration")
            << QStringList{} << QStringList{"QT_XCB_GL_INTEGRATION=none"}
            << lead + "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                      "EGL are enabled)";
        QTest::newRow("indirect GLX, refused by the server")
            << QStringList{} << QStringList{"LIBGL_ALWAYS_INDIRECT=1"}
            << lead + "no context can be made)";
        QTest::newRow("indirect GLX, given by the server")
            << QStringList{"+iglx"} << QStringList{"LIBGL_ALWAYS_INDIRECT=1"} << lead;
        QTest::newRow("a driver of OpenGL 1.4")
            << QStringList{} << QStringList{"MESA_GL_VERSION_OVERRIDE=1.4"} << lead + "version 1.4";
        QTest::newRow("a scene graph backend that is not installed, and no OpenGL")
            << QStringList{}
            << QStringList{"QT_QUICK_BACKEND=no-such-backend", "QT_XCB_GL_INTEGRATION=none"}
            << "Warning: QT_QUICK_BACKEND=no-such-backend is ignored: a scene graph backend of "
               "that name is not available here, nor is OpenGL (";
    }
    void opengl_that_cannot_start_leaves_the_software_renderer() {
        QFETCH(QStringList, server_options);
        QFETCH(QStringList, variables);
        QFETCH(QString, lead);
        const Look* plain = plain_look("software");
        if (!plain)
            return;
        const VirtualDisplay display(server_options);
        QVERIFY(display.can_grab());
        QTemporaryDir dir;
        thirty_projects(fs::path(dir.path().toStdString()));
        const QTemporaryDir runtime;
        QProcessEnvironment environment = display_environment(display);
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        Look look;
        QByteArray error;
        const QString failed = take_look(display, environment, dir.path(), look, &error);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString said = QString::fromUtf8(error);
        QVERIFY2(said.count('\n') == 1 && said.startsWith(lead) &&
                     said.endsWith("; drawing with the software renderer\n"),
                 qPrintable(said));
        QCOMPARE(differing_pixels(look.projects, plain->projects), 0);
        QCOMPARE(differing_pixels(look.installations, plain->installations), 0);
    }

    // Without a display the error says first what is missing, then what Qt said; with a
    // platform named, or a display named that does not answer, Qt's own words come first.
    void without_a_display_the_error_says_what_is_missing_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("session_missing");
        QTest::newRow("nothing set") << QStringList{} << true;
        QTest::newRow("DISPLAY and WAYLAND_DISPLAY empty")
            << QStringList{"DISPLAY=", "WAYLAND_DISPLAY="} << true;
        QTest::newRow("an empty platform") << QStringList{"QT_QPA_PLATFORM="} << true;
        QTest::newRow("a display that does not answer") << QStringList{"DISPLAY=:65000"} << false;
        QTest::newRow("the X11 platform named") << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
    }
    void without_a_display_the_error_says_what_is_missing() {
        QFETCH(QStringList, variables);
        QFETCH(bool, session_missing);
        QTemporaryDir dir;
        QProcessEnvironment environment = message_environment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QProcess hub;
        QVERIFY(run_to_end(hub, HUB_BINARY, {}, environment, dir.path()));
        QCOMPARE(ending(hub), QStringLiteral("exit 1"));
        const QString error = QString::fromUtf8(hub.readAllStandardError());
        const QStringList lines = error.split('\n');
        const QString session =
            "Error: the hub needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY "
            "is set";
        if (session_missing) {
            QCOMPARE(lines.first(), session);
            QVERIFY2(lines.value(1).contains("no Qt platform plugin could be initialized"),
                     qPrintable(error));
        } else {
            QVERIFY2(lines.first().startsWith("Error: ") && !error.contains("graphical session"),
                     qPrintable(error));
        }
        QVERIFY2(lines.contains("qt.qpa.xcb: could not connect to display ") ||
                     lines.contains("qt.qpa.xcb: could not connect to display :65000"),
                 qPrintable(error));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Qt ends the process on a warning that QT_FATAL_WARNINGS makes fatal (the first, or the
    // one its count reaches) once the message handler returns: held back, it would never be
    // written, nor what was held before it.
    void start_up_warnings_made_fatal_go_out_before_the_abort_data() {
        QTest::addColumn<QString>("fatal_warnings");
        QTest::addColumn<bool>("bad_logging_rule");
        QTest::newRow("the first warning") << "1" << false;
        QTest::newRow("the second warning, the first held") << "2" << true;
    }
    void start_up_warnings_made_fatal_go_out_before_the_abort() {
        QFETCH(QString, fatal_warnings);
        QFETCH(bool, bad_logging_rule);
        QTemporaryDir dir;
        // A runtime folder that others may enter, which Qt refuses with a warning.
        const QString runtime = dir.filePath("runtime");
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadGroup |
                                                   QFile::ExeGroup));
        QProcessEnvironment environment = message_environment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QT_FATAL_WARNINGS", fatal_warnings);
        QString expected;
        if (bad_logging_rule) {
            environment.insert("QT_LOGGING_RULES", "*.debug=maybe");
            expected += "qt.core.logging: Ignoring malformed logging rule: '*.debug=maybe'\n";
        }
        expected += "QStandardPaths: wrong permissions on runtime directory " + runtime +
                    ", 0750 instead of 0700\n";
        QProcess hub;
        QVERIFY(run_to_end(hub, HUB_BINARY, {}, environment, dir.path()));
        QCOMPARE(ending(hub), QStringLiteral("abort"));
        QCOMPARE(QString::fromUtf8(hub.readAllStandardError()), expected);
    }

    // While the window is being made a fatal message is the hub's error and exit code 1; once it
    // stands, Qt's own abort. A warning or critical that Qt makes fatal goes out at once, after
    // what was held, as Qt counts: QT_FATAL_WARNINGS counts warnings, QT_FATAL_CRITICALS
    // criticals, a value that is no number counts as 1, 0 as never. The hub's own lines are
    // held among Qt's, and are none of Qt's to count. The stand-in for the start-up sends the
    // messages its arguments name (w, c, f, and h for a line of the hub's own), numbered in order.
    void fatal_messages_while_starting_and_after_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QStringList>("messages"); // those held, those once the window stands
        QTest::addColumn<bool>("aborts");          // else the hub's error, exit code 1
        QTest::addColumn<QString>("written");
        QTest::newRow("a fatal message while the window is made")
            << QStringList{} << QStringList{"wf"} << false << "Error: fatal 2\nwarning 1\n";
        QTest::newRow("a fatal message once it stands")
            << QStringList{} << QStringList{"w", "f"} << true << "warning 1\nfatal 2\n";
        QTest::newRow("the first warning made fatal")
            << QStringList{"QT_FATAL_WARNINGS=1"} << QStringList{"cw"} << true
            << "critical 1\nwarning 2\n";
        QTest::newRow("the third warning made fatal, criticals not counted")
            << QStringList{"QT_FATAL_WARNINGS=3"} << QStringList{"wcwcw"} << true
            << "warning 1\ncritical 2\nwarning 3\ncritical 4\nwarning 5\n";
        QTest::newRow("warnings made fatal, criticals still held")
            << QStringList{"QT_FATAL_WARNINGS=1"} << QStringList{"cf"} << false
            << "Error: fatal 2\ncritical 1\n";
        QTest::newRow("the second critical made fatal")
            << QStringList{"QT_FATAL_CRITICALS=2"} << QStringList{"cwc"} << true
            << "critical 1\nwarning 2\ncritical 3\n";
        QTest::newRow("a count that is no number")
            << QStringList{"QT_FATAL_WARNINGS=yes"} << QStringList{"w"} << true << "warning 1\n";
        QTest::newRow("a hexadecimal count")
            << QStringList{"QT_FATAL_WARNINGS=0x2"} << QStringList{"ww"} << true
            << "warning 1\nwarning 2\n";
        QTest::newRow("the hub's own line held in its place, after the error")
            << QStringList{} << QStringList{"whf"} << false << "Error: fatal 3\nwarning 1\nhub 2\n";
        QTest::newRow("the hub's own line, not counted as a warning made fatal")
            << QStringList{"QT_FATAL_WARNINGS=2"} << QStringList{"whw"} << true
            << "warning 1\nhub 2\nwarning 3\n";
        QTest::newRow("a count of 0")
            << QStringList{"QT_FATAL_WARNINGS=0", "QT_FATAL_CRITICALS=0"} << QStringList{"wcf"}
            << false << "Error: fatal 3\nwarning 1\ncritical 2\n";
    }
    void fatal_messages_while_starting_and_after() {
        QFETCH(QStringList, variables);
        QFETCH(QStringList, messages);
        QFETCH(bool, aborts);
        QFETCH(QString, written);
        QProcessEnvironment environment = message_environment();
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QProcess probe;
        QVERIFY(run_to_end(probe, MESSAGES_PROBE, messages, environment, QDir::currentPath()));
        QCOMPARE(ending(probe), aborts ? QStringLiteral("abort") : QStringLiteral("exit 1"));
        QCOMPARE(QString::fromUtf8(probe.readAllStandardError()), written);
    }

    // Only where nothing can draw does the start end, with the hub's error first and code 1: a
    // platform that draws with EGL alone, on a display whose EGL gives it no window surface,
    // draws with no renderer, the software one named or not.
    void where_nothing_can_draw_the_start_ends_with_an_error_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::newRow("EGL alone") << QStringList{};
        QTest::newRow("EGL alone, the software renderer named")
            << QStringList{"QT_QUICK_BACKEND=software"};
    }
    void where_nothing_can_draw_the_start_ends_with_an_error() {
        QFETCH(QStringList, variables);
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           "/platforms/libqminimalegl.so"))
            QSKIP("needs Qt's minimalegl platform");
        const VirtualDisplay display;
        if (!display.started())
            QSKIP("needs Xvfb");
        QTemporaryDir dir;
        QProcessEnvironment environment = display_environment(display);
        environment.insert("QT_QPA_PLATFORM", "minimalegl");
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QProcess hub;
        QVERIFY(run_to_end(hub, HUB_BINARY, {}, environment, dir.path()));
        QCOMPARE(ending(hub), QStringLiteral("exit 1"));
        const QString error = QString::fromUtf8(hub.readAllStandardError());
        QVERIFY2(error.startsWith("Error: ") && error.endsWith('\n') &&
                     error.contains("Could not create the egl surface"),
                 qPrintable(error));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Kept last: the workers of this test post into a window that is gone.
    void closing_the_window_mid_install_ends_the_run_normally() {
        Hub hub;
        struct Posts {
            std::mutex mutex;
            std::condition_variable changed;
            int attempts = 0;
            int accepted_after_close = 0;
            bool closed = false;
        };
        const auto posts = std::make_shared<Posts>();
        HubServices services = hub.services();
        services.install_timing = {20, 5ms, 5ms};
        services.post = [real = hub.window->poster(), posts](std::function<void()> closure) {
            const bool accepted = real(std::move(closure));
            const std::lock_guard lock(posts->mutex);
            ++posts->attempts;
            posts->accepted_after_close += posts->closed && accepted;
            posts->changed.notify_all();
            return accepted;
        };
        register_handlers(hub.window, hub.state, services);

        QTimer::singleShot(0, hub.ui(), [&] {
            for (const QString& version : hub.column("versionModel", "version"))
                hub.raise("installVersion", version);
            hub.window->quick_window()->close();
        });
        QCOMPARE(hub_window_run(*hub.window), std::string());
        {
            const std::lock_guard lock(posts->mutex);
            posts->closed = true;
        }
        const HubData at_close = [&] {
            const std::lock_guard lock(hub.state->mutex);
            return hub.state->data;
        }();
        hub.window.reset();

        std::unique_lock lock(posts->mutex);
        QVERIFY(posts->changed.wait_for(lock, 60s, [&] { return posts->attempts == 9 * 22; }));
        QCOMPARE(posts->accepted_after_close, 0);
        lock.unlock();
        QCoreApplication::processEvents();
        const std::lock_guard state_lock(hub.state->mutex);
        QCOMPARE(hub.state->data.install_progress, at_close.install_progress);
        QCOMPARE(hub.state->data.installed_versions, at_close.installed_versions);
    }
};

QTEST_MAIN(TestHubApp)
#include "tst_hub_app.moc"
