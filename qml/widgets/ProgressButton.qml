import QtQuick
import Zelvano

// The filled button of a form: while its request runs it is disabled and shows a small white
// ring in place of its text.
FilledButton {
    id: control

    property bool busy: false

    enabled: !busy

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, ring.height)

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            font: control.font
            color: AppTheme.onDark
            Accessible.ignored: true
        }
        ProgressRing {
            id: ring
            objectName: control.objectName + "Progress"
            anchors.centerIn: parent
            visible: control.busy
        }
    }
}
