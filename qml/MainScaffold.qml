import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The tabbed frame around the four main screens: a side rail when the window is wider than
// 700 pixels, a bottom bar otherwise. The marked tab is the one of the frame's current path.
Item {
    id: frame

    readonly property bool wide: width > 700
    readonly property int selectedIndex: Math.max(0, Router.framePaths.indexOf(Router.framePath))
    readonly property var tabs: [
        { "label": "Accueil", "icon": "home", "selectedIcon": "home_filled", "path": "/home" },
        { "label": "Streaming", "icon": "play_circle", "selectedIcon": "play_circle_filled", "path": "/streaming" },
        { "label": "Location", "icon": "videocam", "selectedIcon": "videocam_filled", "path": "/rental" },
        { "label": "Plus", "icon": "menu", "selectedIcon": "menu_open", "path": "/plus" }
    ]

    objectName: "mainScaffold"

    function select(index) {
        Router.go(tabs[index].path)
    }

    component TabButtonItem: AbstractButton {
        id: tab

        required property int index
        required property var modelData
        readonly property bool selected: frame.selectedIndex === index
        property bool vertical: true

        objectName: "tab_" + modelData.path.substring(1)
        focusPolicy: Qt.StrongFocus
        checkable: false
        Accessible.role: Accessible.PageTab
        Accessible.name: modelData.label
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: frame.select(index)

        contentItem: Column {
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 32
                radius: 16
                color: tab.selected ? AppTheme.selectionMarker : "transparent"
                border.width: tab.visualFocus ? 1 : 0
                border.color: AppTheme.onDark
                Icon {
                    anchors.centerIn: parent
                    name: tab.selected ? tab.modelData.selectedIcon : tab.modelData.icon
                    color: tab.selected ? AppTheme.onDark : AppTheme.grey
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.modelData.label
                color: tab.selected ? AppTheme.onDark : AppTheme.grey
                font.pixelSize: 12
                font.weight: tab.selected ? Font.DemiBold : Font.Medium
                Accessible.ignored: true
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: rail
            objectName: "navigationRail"
            visible: frame.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 88
            color: AppTheme.surface
            Column {
                anchors.top: parent.top
                anchors.topMargin: 12
                width: parent.width
                spacing: 12
                Repeater {
                    model: frame.tabs
                    delegate: TabButtonItem {
                        width: rail.width
                        height: 60
                    }
                }
            }
        }

        Rectangle {
            visible: frame.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: AppTheme.field
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Loader {
                id: content
                objectName: "frameContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                focus: true
                // Each tab's screen is made when its tab shows.
                source: "qrc:/Zelvano/qml/" + Router.frameScreen(Router.framePath)
                onLoaded: item.focus = true
            }

            Rectangle {
                id: bottomBar
                objectName: "bottomBar"
                visible: !frame.wide
                Layout.fillWidth: true
                Layout.preferredHeight: 80
                color: AppTheme.surface
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: frame.tabs
                        delegate: TabButtonItem {
                            width: bottomBar.width / frame.tabs.length
                            height: bottomBar.height
                            topPadding: 12
                        }
                    }
                }
            }
        }
    }
}
