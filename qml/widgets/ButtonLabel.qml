import QtQuick
import Zelvano

// What a theme button shows: an optional 18-pixel icon before its text, centred, in one colour.
Item {
    id: label

    property string iconName
    property string text
    property font font
    property color color

    readonly property real iconSpace: iconName.length > 0 ? 18 + 8 : 0

    implicitWidth: iconSpace + caption.implicitWidth
    implicitHeight: Math.max(18, caption.implicitHeight)

    Row {
        anchors.centerIn: parent
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: label.iconName.length > 0
            width: 18
            height: 18
            name: label.iconName
            color: label.color
        }
        Text {
            id: caption
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, label.width - label.iconSpace)
            text: label.text
            font: label.font
            color: label.color
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
