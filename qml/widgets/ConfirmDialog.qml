import QtQuick
import QtQuick.Controls
import Zelvano

// A question on the surface colour with "Annuler" and one action. The action closes the dialog
// first, then runs.
Dialog {
    id: dialog

    property string message
    property string confirmText
    // The action destroys something: its button is alert red.
    property bool destructive: false

    signal confirmed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    modal: true
    focus: true
    padding: 24
    topPadding: 8

    background: Rectangle {
        color: AppTheme.surface
        radius: 28
    }

    header: ThemedText {
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
        textStyle: AppTheme.headlineMedium
        text: dialog.title
        Accessible.role: Accessible.Heading
    }

    contentItem: ThemedText {
        textStyle: AppTheme.bodyMedium
        text: dialog.message
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 24
        bottomPadding: 20
        spacing: 8

        FilledButton {
            id: confirmButton
            objectName: "dialogConfirm"
            text: dialog.confirmText
            background: Rectangle {
                implicitHeight: 48
                radius: AppTheme.buttonRadius
                color: dialog.destructive ? AppTheme.alert : AppTheme.primary
                border.width: confirmButton.visualFocus ? 2 : 0
                border.color: AppTheme.onDark
            }
            onClicked: {
                dialog.close()
                dialog.confirmed()
            }
        }
        TextButton {
            objectName: "dialogCancel"
            text: "Annuler"
            textColor: AppTheme.grey
            onClicked: dialog.close()
        }
    }
}
