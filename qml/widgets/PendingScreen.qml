import QtQuick
import Zelvano

// Stands for a screen that is not available yet in this build: its title and a short notice.
ScreenPage {
    property var routeData

    ThemedText {
        anchors.centerIn: parent
        textStyle: AppTheme.bodyMedium
        text: "Cet écran n'est pas encore disponible."
    }
}
