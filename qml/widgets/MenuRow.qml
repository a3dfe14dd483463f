import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// One row of a menu: grey icon, white title, an optional red dot, and a chevron.
ItemDelegate {
    id: row

    property string iconName
    property string title
    property bool badge: false

    leftPadding: 16
    rightPadding: 16
    implicitHeight: 56
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: badge ? qsTr("Nouveau") : ""
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: RowLayout {
        spacing: 16

        Icon {
            name: row.iconName
            color: AppTheme.grey
        }
        ThemedText {
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
        Rectangle {
            objectName: "badgeDot"
            visible: row.badge
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: 4
            color: AppTheme.primary
        }
        Icon {
            name: "chevron_right"
            color: AppTheme.grey
        }
    }
}
