import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// A question on the surface colour with "Annuler" and one action. The action closes the dialog
// first, then runs once the dialog has finished closing (a screen opened by the action while the
// dialog still fades out left the fade unfinished and its dimmer over the window).
Dialog {
    id: dialog

    property string message
    property string confirmText
    // The action destroys something: its button is alert red.
    property bool destructive: false
    // The action was chosen: it runs when the dialog has closed.
    property bool confirming: false

    signal confirmed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    modal: true
    focus: true
    // A popup lives in the window's overlay, which does not take the window's dark theme: without
    // these its button text is dark and the dimmer over the screen light.
    Material.theme: Material.Dark
    onAboutToShow: confirming = false
    onClosed: {
        if (confirming) {
            confirming = false
            confirmed()
        }
    }
    padding: 24
    topPadding: 16

    Overlay.modal: Rectangle {
        color: AppTheme.scrim
    }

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

    // Enter confirms, unless "Annuler" has the keyboard; Escape cancels.
    contentItem: ThemedText {
        focus: true
        textStyle: AppTheme.bodyMedium
        text: dialog.message
        Keys.onReturnPressed: confirmButton.clicked()
        Keys.onEnterPressed: confirmButton.clicked()
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 24
        bottomPadding: 20
        spacing: 8

        FilledButton {
            id: confirmButton
            anchors.verticalCenter: parent.verticalCenter
            objectName: "dialogConfirm"
            text: dialog.confirmText
            fill: dialog.destructive ? AppTheme.alert : AppTheme.primary
            onClicked: {
                dialog.confirming = true
                dialog.close()
            }
        }
        TextButton {
            objectName: "dialogCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: "Annuler"
            textColor: AppTheme.grey
            onClicked: dialog.close()
        }
    }
}
