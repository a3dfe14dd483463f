import QtQuick
import Zelvano

// The brand bar; it leaves with the page and comes back as soon as the page scrolls up.
Rectangle {
    id: bar

    required property HomeController controller
    objectName: "homeTopBar"
    height: 56
    color: AppTheme.background

    ThemedText {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "ZELVANO"
        color: AppTheme.primary
        font.pixelSize: 22
        font.weight: Font.Bold
        font.letterSpacing: 2
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.Heading
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        IconButton {
            objectName: "searchButton"
            iconName: "search"
            label: qsTr("Rechercher")
            onClicked: bar.controller.openSearch()
        }
        IconButton {
            objectName: "notificationsButton"
            iconName: "notifications"
            label: qsTr("Notifications")
            onClicked: bar.controller.openNotifications()
        }
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            label: qsTr("Actualiser")
            onClicked: bar.controller.refresh()
        }
    }
}
