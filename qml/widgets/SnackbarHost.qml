import QtQuick
import Zelvano

// The window's message bar, showing what Snackbar holds, above the frame's bottom bar.
Rectangle {
    id: bar

    // Space kept free at the bottom of the window (the frame's bottom bar).
    property real bottomInset: 0

    objectName: "snackbar"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: bottomInset + 16
    width: Math.min(parent.width - 32, Math.max(344, message.implicitWidth + 32))
    height: Math.max(48, message.implicitHeight + 28)
    radius: 4
    color: AppTheme.onDark
    opacity: Snackbar.shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    ThemedText {
        id: message
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        textStyle: AppTheme.bodyMedium
        color: AppTheme.surface
        text: Snackbar.text
        Accessible.role: Accessible.AlertMessage
    }

    TapHandler {
        onTapped: Snackbar.dismiss()
    }
}
