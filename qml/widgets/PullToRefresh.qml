import QtQuick
import QtQuick.Shapes
import Zelvano

// Pull-to-refresh over a flickable page: an arc that grows as the page is pulled down past its
// top (red, stroke 2.5); letting go past the threshold asks for a refresh, and the mark goes at
// once. Lay it over the page it watches.
Item {
    id: root

    required property Flickable flickable
    property real threshold: 72
    readonly property real pulled: Math.max(0, -flickable.verticalOvershoot)

    signal refresh

    Connections {
        target: root.flickable
        function onDragEnded() {
            if (root.pulled >= root.threshold)
                root.refresh()
        }
    }

    Rectangle {
        id: indicator

        readonly property real progress: Math.min(1, root.pulled / root.threshold)

        objectName: "pullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(root.pulled, root.threshold) - height
        visible: root.pulled > 0
        width: 40
        height: 40
        radius: 20
        color: AppTheme.surface
        Accessible.role: Accessible.ProgressBar
        Accessible.name: qsTr("Tirer pour actualiser")

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: AppTheme.primary
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 20
                    centerY: 20
                    radiusX: 11
                    radiusY: 11
                    startAngle: -90
                    sweepAngle: 300 * indicator.progress
                }
            }
        }
    }
}
