import QtQuick
import QtQuick.Shapes
import Zelvano

// A small red progress spinner for the many cards of a grid: an arc drawn once into a texture
// and turned by an animator on the render thread. (A BusyIndicator redraws its arc every frame,
// which two dozen loading cards of a scrolling grid pay for at each frame.)
Item {
    id: root

    property bool running: visible

    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Chargement")

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.smooth: true

        ShapePath {
            strokeColor: AppTheme.primary
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - 3
                radiusY: root.height / 2 - 3
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }
}
