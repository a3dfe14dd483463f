import QtQuick
import QtQuick.Controls
import Zelvano

// Plays one film full-window, or in a small picture-in-picture window.
FocusScope {
    id: screen

    property var routeData
    readonly property string pipNoteText: "Sous Wayland, le bureau ne garde pas cette fenêtre au premier plan."

    objectName: "playerScreen"

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape) {
            if (video.fullScreen)
                Window.window.showNormal()
            else if (controller.isInPip)
                controller.exitPip()
            else
                Router.back()
            event.accepted = true
            return
        }
        event.accepted = video.handleKey(event)
    }

    PlayerScreenController {
        id: controller
        routeData: screen.routeData
        window: screen.Window.window
        onCloseRequested: Router.back()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The normal form's top row: back, title, logo, quality and picture-in-picture.
    Item {
        // Above the picture, and first in the keyboard's reading order.
        z: 1
        anchors.fill: parent
        visible: !controller.isInPip

        IconButton {
            objectName: "playerBackButton"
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
            objectName: "playerTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 16
            width: Math.min(implicitWidth, parent.width - 2 * (topRow.width + 32))
            text: controller.title
        }

        Row {
            id: topRow
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 8

            PlayerLogo {
                anchors.verticalCenter: parent.verticalCenter
            }
            IconButton {
                objectName: "qualityButton"
                visible: controller.hasQualities
                focusPolicy: Qt.TabFocus
                iconName: "high_quality"
                iconColor: AppTheme.onDark
                // "Auto" says which variant it plays: "Qualité (Auto · 360p)".
                readonly property string shown: controller.currentQuality === "Auto"
                                                ? controller.autoLabel : controller.currentQuality
                label: "Qualité (" + shown + ")"
                onClicked: qualityDialog.open()
            }
            IconButton {
                objectName: "pipButton"
                focusPolicy: Qt.TabFocus
                iconName: "picture_in_picture_alt"
                iconColor: AppTheme.onDark
                label: "Picture-in-Picture"
                Accessible.description: controller.pipKeptAbove ? "" : screen.pipNoteText
                onClicked: controller.enterPip()
            }
        }
    }

    VideoView {
        id: video
        anchors.fill: parent
        focus: true
        visible: controller.errorText.length === 0
        player: controller.player
        waiting: controller.reconnecting
        controlsEnabled: !controller.isInPip
    }

    // Under the picture's spinner while a lost stream is opened again where it stopped.
    Rectangle {
        objectName: "reconnectingNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 64
        visible: controller.reconnecting && controller.errorText.length === 0
        width: notice.implicitWidth + 40
        height: notice.implicitHeight + 24
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.8)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: notice.text

        ThemedText {
            id: notice
            anchors.centerIn: parent
            textStyle: AppTheme.titleLarge
            color: AppTheme.onDark
            text: "Connexion perdue — reprise…"
            Accessible.ignored: true
        }
    }

    ThemedText {
        objectName: "playerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        visible: controller.errorText.length > 0
        horizontalAlignment: Text.AlignHCenter
        textStyle: AppTheme.bodyLarge
        color: AppTheme.onDark
        text: controller.errorText
    }

    // The picture-in-picture form: a strip to move the window by, and a way back.
    Item {
        z: 1
        anchors.fill: parent
        visible: controller.isInPip

        HoverHandler {
            id: pipHover
        }

        // Where the desktop alone decides which window stays above and where it goes (Wayland),
        // the small window says so to whoever points at it, rather than seem to stay on top.
        Rectangle {
            objectName: "pipPlacementNote"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !controller.pipKeptAbove && pipHover.hovered
            height: pipNote.implicitHeight + 8
            color: Qt.rgba(0, 0, 0, 0.7)

            ThemedText {
                id: pipNote
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                textStyle: AppTheme.bodyMedium
                color: AppTheme.onDark
                text: controller.pipKeptAbove ? "" : screen.pipNoteText
            }
        }

        Item {
            objectName: "pipDragStrip"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 28

            DragHandler {
                target: null
                onActiveChanged: if (active) screen.Window.window.startSystemMove()
            }
        }

        Rectangle {
            objectName: "pipCloseButton"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            width: 24
            height: 24
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.54)
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Quitter le Picture-in-Picture")
            Accessible.description: controller.pipKeptAbove ? "" : screen.pipNoteText
            Accessible.onPressAction: controller.exitPip()

            Icon {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: "close"
                color: AppTheme.onDark
            }
            TapHandler {
                onTapped: controller.exitPip()
            }
        }
    }

    QualityDialog {
        id: qualityDialog
        choices: controller.qualityChoices
        usage: controller.qualityUsage
        current: controller.currentQuality
        autoLabel: controller.autoLabel
        onChosen: (label) => controller.chooseQuality(label)
    }
}
