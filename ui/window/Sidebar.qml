import QtQuick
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

    Column {
        id: column

        anchors.fill: parent
        padding: 16
        spacing: 6

        HubText {
            id: productName

            objectName: "ProductName"
            width: 168
            text: "Tarvendale"
            color: Theme.textPrimary
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontBrand
            font.weight: Theme.weightExtraBold
            horizontalAlignment: Text.AlignHCenter
        }

        HubText {
            id: versionLine

            objectName: "VersionLine"
            width: 168
            text: "v" + root.currentVersion
            color: Theme.accent
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontSmall
            font.weight: Theme.weightSemiBold
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            id: headerGap

            objectName: "SidebarHeaderGap"
            width: 168
            height: 20
        }

        NavItem {
            id: projectsEntry

            width: 168
            label: "Projetos"
            current: root.isCurrent(0)
            dotName: "ProjectsNavDot"
            onClicked: root.navigate(0)
        }

        NavItem {
            id: installationsEntry

            width: 168
            label: "Instalações"
            current: root.isCurrent(1)
            dotName: "InstallationsNavDot"
            showDot: root.hasUninstalledVersions
            onClicked: root.navigate(1)
        }

        NavItem {
            id: aboutEntry

            width: 168
            label: "Sobre"
            current: root.isCurrent(2)
            dotName: "AboutNavDot"
            onClicked: root.navigate(2)
        }

        // Takes whatever height the other cells leave, which keeps the footer 16 above the
        // bottom edge; when there is none left it shrinks to nothing.
        Item {
            objectName: "SidebarFill"
            width: 168
            height: Math.max(0, root.height - column.topPadding - column.bottomPadding
                             - column.spacing * 9 - productName.height - versionLine.height
                             - headerGap.height - projectsEntry.height - installationsEntry.height
                             - aboutEntry.height - rule.height - footerGap.height - footer.height)
        }

        Rectangle {
            id: rule

            objectName: "SidebarRule"
            width: 168
            height: 1
            color: Theme.border
        }

        Item {
            id: footerGap

            objectName: "FooterGap"
            width: 168
            height: 4
        }

        HubText {
            id: footer

            objectName: "SidebarFooter"
            width: 168
            text: "Tarvendale Hub"
            color: Theme.textMuted
            font.family: Theme.displayFamily
            font.pixelSize: Theme.fontFootnote
            font.weight: Theme.weightRegular
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
