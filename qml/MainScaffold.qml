import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The tabbed frame around the four main screens: a side rail when the window is wider than
// 700 pixels, a bottom bar otherwise. The marked tab is the one of the frame's current path.
// Inside it, the tab's screen and the screens opened above it (the streaming screen opened from
// the home screen), back returning to the one below as it was.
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

    function screenUrl(path) {
        return "qrc:/Zelvano/qml/" + Router.frameScreen(path)
    }

    Connections {
        target: Router
        function onFramePushed(path) { content.push(frame.screenUrl(path)) }
        function onFramePopped() { content.pop() }
        function onFrameReset() {
            content.clear(StackView.Immediate)
            content.push(frame.screenUrl(Router.framePath), {}, StackView.Immediate)
        }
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
                textFormat: Text.PlainText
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

            StackView {
                id: content
                objectName: "frameContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                focus: true
                clip: true
                // The frame's own stack: the tab's screen, and the screens opened above it inside
                // the frame. A screen below the top one stays as it was (scroll, carousel).
                Component.onCompleted: {
                    for (const path of Router.frameStack)
                        push(frame.screenUrl(path), {}, StackView.Immediate)
                }
                onCurrentItemChanged: {
                    if (currentItem && Router.depth === 0)
                        currentItem.forceActiveFocus()
                }

                pushEnter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
                }
                pushExit: Transition {}
                popEnter: Transition {}
                popExit: Transition {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
                }
                replaceEnter: Transition {}
                replaceExit: Transition {}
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
