import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// A player's picture on black, fitted without cropping, with the overlay controls: play/pause,
// the seek bar with position, duration and what is loaded ahead, volume with mute, and full
// screen. The controls hide after a few seconds without mouse movement and come back when the
// mouse moves; they stay while the film is paused.
Rectangle {
    id: root

    required property VideoPlayer player
    property bool controlsEnabled: true
    // The screen waits for the media for a reason of its own (a lost stream opened again).
    property bool waiting: false
    readonly property bool fullScreen: Window.window !== null && Window.window.visibility === Window.FullScreen
    readonly property bool controlsShown: controlsEnabled && (revealed || player.paused || seekBar.pressed || volumeSlider.pressed)
    property bool revealed: true

    color: "black"

    function reveal() {
        revealed = true
        hideTimer.restart()
    }

    function toggleFullScreen() {
        if (fullScreen)
            Window.window.showNormal()
        else
            Window.window.showFullScreen()
    }

    // The keys people expect of a player; true when the key was one of them.
    function handleKey(event) {
        switch (event.key) {
        case Qt.Key_Space:
            player.togglePause()
            break
        case Qt.Key_Left:
            player.seekBy(-10000)
            break
        case Qt.Key_Right:
            player.seekBy(10000)
            break
        case Qt.Key_Up:
            player.changeVolume(5)
            break
        case Qt.Key_Down:
            player.changeVolume(-5)
            break
        case Qt.Key_F:
            if (!controlsEnabled)
                return false
            toggleFullScreen()
            break
        case Qt.Key_M:
            player.toggleMute()
            break
        default:
            return false
        }
        reveal()
        return true
    }

    MpvVideoItem {
        objectName: "videoSurface"
        anchors.fill: parent
        player: root.player
        Accessible.role: Accessible.Animation
        Accessible.name: qsTr("Vidéo")
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: root.waiting || !root.player.loaded || root.player.buffering
        visible: running
        Accessible.name: qsTr("Chargement")
    }

    Timer {
        id: hideTimer
        interval: 3000
        running: true
        onTriggered: root.revealed = false
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.controlsEnabled
        hoverEnabled: true
        cursorShape: root.controlsShown ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: root.reveal()
        onClicked: {
            root.player.togglePause()
            root.reveal()
        }
        onDoubleClicked: root.toggleFullScreen()
    }

    Rectangle {
        id: panel
        objectName: "videoControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: controlsColumn.implicitHeight + 24
        visible: opacity > 0
        opacity: root.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
        }

        HoverHandler {
            onHoveredChanged: root.reveal()
        }

        ColumnLayout {
            id: controlsColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            spacing: 0

            Slider {
                id: seekBar
                objectName: "seekBar"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, root.player.duration)
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Position de lecture")
                onPressedChanged: if (!pressed) root.player.seek(value)

                // Follows the film, except while the viewer drags the handle.
                Binding on value {
                    value: root.player.position
                    when: !seekBar.pressed
                    restoreMode: Binding.RestoreNone
                }

                background: Item {
                    x: seekBar.leftPadding
                    y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                    width: seekBar.availableWidth
                    height: 4
                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.25)
                    }
                    Rectangle {
                        objectName: "bufferedRange"
                        width: parent.width * Math.min(1, root.player.buffered / seekBar.to)
                        height: parent.height
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.5)
                    }
                    Rectangle {
                        width: seekBar.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: AppTheme.primary
                    }
                }
                handle: Rectangle {
                    x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                    y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                    implicitWidth: 14
                    implicitHeight: 14
                    radius: 7
                    color: AppTheme.primary
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                IconButton {
                    objectName: "playPauseButton"
                    focusPolicy: Qt.TabFocus
                    iconName: root.player.paused ? "play_arrow" : "pause"
                    label: root.player.paused ? qsTr("Lecture") : qsTr("Pause")
                    onClicked: root.player.togglePause()
                }
                Text {
                    objectName: "timeText"
                    textFormat: Text.PlainText
                    color: AppTheme.onDark
                    font.pixelSize: AppTheme.bodyMedium.size
                    text: root.player.formatTime(root.player.position) + " / " + root.player.formatTime(root.player.duration)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "muteButton"
                    focusPolicy: Qt.TabFocus
                    iconName: root.player.muted || root.player.volume === 0 ? "volume_off" : "volume_up"
                    label: root.player.muted ? qsTr("Activer le son") : qsTr("Couper le son")
                    onClicked: root.player.toggleMute()
                }
                Slider {
                    id: volumeSlider
                    objectName: "volumeSlider"
                    Layout.preferredWidth: 110
                    from: 0
                    to: 100
                    stepSize: 1
                    focusPolicy: Qt.TabFocus
                    Accessible.name: qsTr("Volume")
                    onMoved: root.player.setVolume(value)

                    Binding on value {
                        value: root.player.volume
                        when: !volumeSlider.pressed
                        restoreMode: Binding.RestoreNone
                    }
                }
                IconButton {
                    objectName: "fullScreenButton"
                    focusPolicy: Qt.TabFocus
                    iconName: root.fullScreen ? "fullscreen_exit" : "fullscreen"
                    label: root.fullScreen ? qsTr("Quitter le plein écran") : qsTr("Plein écran")
                    onClicked: root.toggleFullScreen()
                }
            }
        }
    }
}
