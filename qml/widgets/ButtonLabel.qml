import QtQuick
import Zelvano

// What a theme button shows: an optional 18-pixel icon before its text, centred, in one colour.
Item {
    id: label

    property string iconName
    property string text
    property font font
    property color color

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    Row {
        id: content
        anchors.centerIn: parent
        width: Math.min(implicitWidth, label.width)
        spacing: 8

        Icon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            visible: label.iconName.length > 0
            width: 18
            height: 18
            name: label.iconName
            color: label.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, label.width - (icon.visible ? icon.width + content.spacing : 0))
            text: label.text
            font: label.font
            color: label.color
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
