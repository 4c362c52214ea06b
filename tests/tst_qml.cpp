// Runs the tst_*.qml files of one folder against the hub's QML module, with the hub's fonts.
#include "hub_app.h"
#include "list_models.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <QtQuickTest>

#include <atomic>
#include <string>
#include <vector>

// Keeps every frame that a window puts on the screen while `recording` is true. Each frame is
// read back from the screen once it has been shown, never drawn again for the test: a grab of
// the window renders a frame of its own, which need not be the one the user saw.
class FrameRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickWindow* window READ window WRITE set_window NOTIFY window_changed)
    Q_PROPERTY(bool recording READ recording WRITE set_recording NOTIFY recording_changed)
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    using QObject::QObject;

    [[nodiscard]] QQuickWindow* window() const { return window_; }
    void set_window(QQuickWindow* window) {
        if (window == window_)
            return;
        disconnect(swapped_);
        window_ = window;
        // Direct, so that each frame is read before the next one is drawn.
        if (window_)
            swapped_ = connect(window_, &QQuickWindow::frameSwapped, this,
                               &FrameRecorder::keep_frame, Qt::DirectConnection);
        emit window_changed();
    }

    [[nodiscard]] bool recording() const { return recording_; }
    void set_recording(bool recording) {
        if (recording == recording_)
            return;
        recording_ = recording;
        emit recording_changed();
    }

    [[nodiscard]] int count() const { return static_cast<int>(frames_.size()); }

    Q_INVOKABLE void clear() {
        frames_.clear();
        emit count_changed();
    }

    // The red, green and blue of one pixel of a kept frame, 0–255, in window coordinates.
    Q_INVOKABLE [[nodiscard]] QVariantList rgb(int frame, int x, int y) const {
        if (frame < 0 || frame >= count() || !frames_[frame].valid(x, y))
            return {};
        const QRgb pixel = frames_[frame].pixel(x, y);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }

signals:
    void window_changed();
    void recording_changed();
    void count_changed();

private:
    void keep_frame() {
        // A render loop of its own thread has moved on by the time the screen could be read.
        if (QThread::currentThread() != thread()) {
            if (!warned_.exchange(true))
                qWarning("FrameRecorder: frames drawn on a render thread are not kept; run the "
                         "test with QSG_RENDER_LOOP=basic");
            return;
        }
        if (!recording_ || !window_ || !window_->screen())
            return;
        frames_.push_back(window_->screen()->grabWindow(window_->winId()).toImage());
        emit count_changed();
    }

    QPointer<QQuickWindow> window_;
    QMetaObject::Connection swapped_;
    bool recording_ = false;
    std::atomic_bool warned_ = false;
    std::vector<QImage> frames_;
};

// The window's own list models, for the tests that build the whole window: its properties take
// nothing else. Each row is a map from the model's role names to their values.
class TestModels : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] ProjectListModel* projectModel(const QVariantList& rows) {
        std::vector<ProjectRow> made;
        for (const QVariant& row : rows) {
            const QVariantMap r = row.toMap();
            made.push_back({text(r, "path"), text(r, "modifiedText"), text(r, "displayName"),
                            text(r, "sizeText")});
        }
        ProjectListModel* const model = new_project_list_model(this);
        model->set_rows(std::move(made));
        return model;
    }

    Q_INVOKABLE [[nodiscard]] VersionListModel* versionModel(const QVariantList& rows) {
        std::vector<VersionRow> made;
        for (const QVariant& row : rows) {
            const QVariantMap r = row.toMap();
            made.push_back({text(r, "version"), text(r, "title"), text(r, "change1"),
                            text(r, "change2"), text(r, "change3"), text(r, "change4"),
                            r.value("extraChanges").toInt(), text(r, "installState"),
                            r.value("progress").toFloat(), text(r, "progressText"),
                            text(r, "downloadSizeText"), r.value("isCurrent").toBool(),
                            r.value("installed").toBool()});
        }
        VersionListModel* const model = new_version_list_model(this);
        model->set_rows(std::move(made));
        return model;
    }

private:
    [[nodiscard]] static std::string text(const QVariantMap& row, const char* role) {
        return row.value(QLatin1String(role)).toString().toStdString();
    }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { register_fonts(std::filesystem::path(HUB_SOURCE_DIR) / "fonts"); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<FrameRecorder>("HubTest", 1, 0, "FrameRecorder");
        qmlRegisterSingletonType<TestModels>(
            "HubTest", 1, 0, "TestModels",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new TestModels; });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(hub, Setup)

#include "tst_qml.moc"
