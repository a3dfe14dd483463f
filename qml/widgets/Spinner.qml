import QtQuick
import Zelvano

// A small red progress spinner for the many cards of a grid: one picture of an arc, decoded once
// and shared by every spinner, turned by an animator on the render thread. (A BusyIndicator
// redraws its arc every frame, and an arc drawn into a layer of its own costs each new card of a
// scrolling grid an offscreen pass and a texture.)
Image {
    id: root

    property bool running: visible

    width: 28
    height: 28
    source: "qrc:/Zelvano/assets/images/spinner.svg"
    sourceSize: Qt.size(56, 56)
    smooth: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Chargement")

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.running
    }
}
