import QtQuick
import QtQuick.Controls
import Zelvano

// The shared panel shown when a list cannot be loaded, with an optional retry.
Item {
    id: root

    property string message: "Erreur de chargement"
    // Set to a function to offer "Réessayer".
    property var retry: null

    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            name: "error"
            color: AppTheme.grey
            label: qsTr("Erreur")
        }
        Item { width: 1; height: 12 }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: root.message
        }
        Item { width: 1; height: 16; visible: root.retry !== null }
        FilledButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.retry !== null
            text: "Réessayer"
            onClicked: root.retry()
        }
    }
}
