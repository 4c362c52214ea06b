import QtQuick
import Hub

// "Desinstalar": shown for an installed version.
OutlineButton {
    objectName: "UninstallButton"
    width: 120
    height: 32
    text: "Desinstalar"
    textColor: Theme.danger
}
