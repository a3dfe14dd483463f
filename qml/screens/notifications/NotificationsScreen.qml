pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvano

// "Notifications": what the service tells every user, in the order it sent them; read only.
ScreenPage {
    id: screen

    property var routeData
    readonly property AsyncProvider provider: AppContext.notificationsProvider
    readonly property var notifications: provider.value ?? []

    objectName: "notificationsScreen"
    title: "Notifications"
    Component.onCompleted: provider.watch()

    ListStates {
        anchors.fill: parent
        loading: screen.provider.loading
        failed: screen.provider.hasError
        retry: () => screen.provider.invalidate()
        empty: screen.notifications.length === 0
        emptyIcon: "notifications"
        emptyText: "Aucune notification"

        ListView {
            id: list
            objectName: "notificationsList"
            anchors.fill: parent
            visible: count > 0
            model: screen.notifications
            activeFocusOnTab: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            Accessible.role: Accessible.List
            Accessible.name: "Notifications"
            ScrollBar.vertical: ScrollBar {}

            delegate: Column {
                id: tile

                required property notificationItem modelData
                required property int index

                objectName: "notificationTile"
                width: list.width
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.title

                Row {
                    x: 16
                    width: tile.width - 32
                    topPadding: 12
                    bottomPadding: 12
                    spacing: 12

                    Rectangle {
                        width: 42
                        height: 42
                        radius: 21
                        color: AppTheme.primary
                        Icon {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            name: "notifications_filled"
                            color: AppTheme.onDark
                        }
                    }
                    Column {
                        width: parent.width - 54
                        spacing: 4
                        ThemedText {
                            width: parent.width
                            color: AppTheme.onDark
                            font.weight: Font.DemiBold
                            text: tile.modelData.title
                        }
                        ThemedText {
                            objectName: "notificationContent"
                            width: parent.width
                            textStyle: AppTheme.bodyMedium
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: tile.modelData.content
                        }
                        ThemedText {
                            objectName: "notificationDate"
                            width: parent.width
                            visible: tile.modelData.date.length > 0
                            textStyle: AppTheme.bodyMedium
                            font.pixelSize: 11
                            text: tile.modelData.date
                        }
                    }
                }
                Rectangle {
                    width: tile.width
                    height: 1
                    visible: tile.index < list.count - 1
                    color: AppTheme.field
                }
            }
        }
        PullToRefresh {
            objectName: "notificationsPull"
            anchors.fill: parent
            flickable: list
            onRefresh: screen.provider.invalidate()
        }
    }
}
