import QtQuick
import Zelvano

// Shown in place of a part of a screen that could not be built; the router returns home.
Rectangle {
    color: AppTheme.background

    ThemedText {
        anchors.fill: parent
        anchors.margins: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.grey
        text: "Une erreur est survenue, retour à l'accueil..."
    }
}
