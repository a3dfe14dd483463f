import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// A screen with the theme's title bar: back control, title aligned to the start, and actions.
Page {
    id: page

    // Actions shown at the end of the title bar.
    default property alias content: body.data
    property alias actions: actionRow.data
    // Inside the frame, a page opened above another; above it, any screen with one below.
    property bool showBack: StackView.view ? StackView.index > 0
                                           : Router.depth > 0 && !(Router.depth === 1 && !Router.frameShown)

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        objectName: "titleBar"
        background: Rectangle { color: AppTheme.background }
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8
            IconButton {
                objectName: "backButton"
                visible: page.showBack
                iconName: "arrow_back"
                label: qsTr("Retour")
                onClicked: Router.back()
            }
            ThemedText {
                Layout.fillWidth: true
                Layout.leftMargin: page.showBack ? 0 : 12
                textStyle: AppTheme.titleLarge
                text: page.title
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                Accessible.role: Accessible.Heading
            }
            Row {
                id: actionRow
                spacing: 4
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
