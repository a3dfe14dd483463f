import QtQuick
import Zelvano

// Signed out, in the middle of a subscription page: why to sign in, and the way to.
Column {
    objectName: "signedOutView"
    width: Math.min(parent.width - 48, 360)
    spacing: 16

    ThemedText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textStyle: AppTheme.bodyMedium
        text: "Connectez-vous pour gérer votre abonnement"
    }
    FilledButton {
        objectName: "signInButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Se connecter"
        onClicked: Router.open("/login")
    }
}
