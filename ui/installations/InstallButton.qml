import QtQuick
import Hub

// "Instalar": shown for a version that is neither installed nor being installed.
PrimaryButton {
    objectName: "InstallButton"
    width: 120
    height: 32
    text: "Instalar"
    showIcon: true
    icon: "qrc:/Hub/ui/images/install-glyph.svg"
}
