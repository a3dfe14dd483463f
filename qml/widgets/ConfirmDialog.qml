import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// A modal yes-or-no question on the surface colour: a grey "Annuler" and a filled confirmation
// button. Only the confirmation answers yes; closing the dialog any other way is a no.
Dialog {
    id: dialog

    property string message
    property string confirmText: "Supprimer"
    property color confirmFill: AppTheme.alert

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onDark
    onAccepted: confirmed()

    ThemedText {
        width: parent.width
        textStyle: AppTheme.bodyMedium
        text: dialog.message
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "confirmCancelButton"
                flat: true
                text: "Annuler"
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.grey
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: dialog.reject()
            }
            FilledButton {
                objectName: "confirmAcceptButton"
                text: dialog.confirmText
                fill: dialog.confirmFill
                onClicked: dialog.accept()
            }
        }
    }
}
