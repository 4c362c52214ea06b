// Runs the tst_*.qml files of one folder against the hub's QML module, with the hub's fonts.
#include "hub_app.h"

#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { register_fonts(std::filesystem::path(HUB_SOURCE_DIR) / "fonts"); }
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(hub, Setup)

#include "tst_qml.moc"
