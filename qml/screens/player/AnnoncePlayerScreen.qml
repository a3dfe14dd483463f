import QtQuick
import QtQuick.Controls
import Zelvano

// Plays a film's or an event's trailer full-window.
FocusScope {
    id: screen

    property var routeData

    objectName: "annoncePlayerScreen"

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape) {
            if (video.fullScreen)
                Window.window.showNormal()
            else
                Router.back()
            event.accepted = true
            return
        }
        event.accepted = video.handleKey(event)
    }

    AnnoncePlayerController {
        id: controller
        routeData: screen.routeData
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    IconButton {
        objectName: "annoncePlayerBackButton"
        // Above the picture, and first in the keyboard's reading order.
        z: 1
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        focusPolicy: Qt.TabFocus
        iconName: "arrow_back"
        iconColor: AppTheme.onDark
        label: qsTr("Retour")
        onClicked: Router.back()
    }

    ShadowedTitle {
        objectName: "annonceTitle"
        z: 1
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 16
        width: Math.min(implicitWidth, parent.width - 160)
        text: controller.title
    }

    VideoView {
        id: video
        anchors.fill: parent
        focus: true
        visible: controller.errorText.length === 0
        player: controller.player
    }

    Column {
        objectName: "annonceError"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: controller.errorText.length > 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            name: "error"
            color: AppTheme.onDark
            label: qsTr("Erreur")
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyLarge
            text: controller.errorText
        }
        FilledButton {
            objectName: "annonceBackButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retour"
            onClicked: Router.back()
        }
    }
}
