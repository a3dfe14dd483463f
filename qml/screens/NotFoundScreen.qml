import QtQuick
import QtQuick.Controls
import Zelvano

// What the router shows for a path it does not know.
ScreenPage {
    id: page

    property var routeData

    title: "Page introuvable"

    Column {
        anchors.centerIn: parent
        spacing: 16
        width: Math.min(parent.width - 48, 480)

        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "Cette page n'existe pas."
        }
        FilledButton {
            objectName: "homeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retour à l'accueil"
            onClicked: Router.go("/home")
        }
    }
}
