import QtQuick
import QtQuick.Layouts
import Hub

// The sidebar: product name, version line, the three entries and the footer, top to bottom.
Rectangle {
    id: root

    required property int currentPage
    required property string currentVersion
    required property bool hasUninstalledVersions

    signal navigate(int page)

    // The window's test for the page hosts, so the entry marked and the page shown agree.
    function isCurrent(page: int): bool {
        return Math.abs(currentPage - page) < 1e-6
    }

    objectName: "Sidebar"
    implicitWidth: 200
    color: Theme.windowBg

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6

        HubText {
            objectName: "ProductName"
            Layout.fillWidth: true
            text: "Tarvendale"
            color: Theme.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontBrand
            font.weight: Theme.weightExtraBold
            horizontalAlignment: Text.AlignHCenter
        }

        HubText {
            objectName: "VersionLine"
            Layout.fillWidth: true
            text: "v" + root.currentVersion
            color: Theme.accent
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontSmall
            font.weight: Theme.weightSemiBold
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            objectName: "SidebarHeaderGap"
            Layout.fillWidth: true
            Layout.preferredHeight: 20
        }

        NavItem {
            Layout.fillWidth: true
            label: "Projetos"
            current: root.isCurrent(0)
            dotName: "ProjectsNavDot"
            onClicked: root.navigate(0)
        }

        NavItem {
            Layout.fillWidth: true
            label: "Instalações"
            current: root.isCurrent(1)
            dotName: "InstallationsNavDot"
            showDot: root.hasUninstalledVersions
            onClicked: root.navigate(1)
        }

        NavItem {
            Layout.fillWidth: true
            label: "Sobre"
            current: root.isCurrent(2)
            dotName: "AboutNavDot"
            onClicked: root.navigate(2)
        }

        // Takes the height the other cells leave, which keeps the footer 16 above the bottom
        // edge; when none is left it shrinks to nothing.
        Item {
            objectName: "SidebarFill"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "SidebarRule"
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.border
        }

        Item {
            objectName: "FooterGap"
            Layout.fillWidth: true
            Layout.preferredHeight: 4
        }

        HubText {
            objectName: "SidebarFooter"
            Layout.fillWidth: true
            text: "Tarvendale Hub"
            color: Theme.textMuted
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Theme.weightRegular
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
