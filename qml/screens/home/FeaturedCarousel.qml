import QtQuick
import Zelvano

// The first five films of the catalogue, one slide at a time, advancing every 5 seconds.
Item {
    id: carousel

    required property HomeController controller

    objectName: "featuredCarousel"
    height: 220
    clip: true

    function step(direction: int) {
        if (slides.count < 2 || slides.moving || advance.running)
            return
        advance.from = slides.offset
        advance.to = slides.offset - direction
        advance.start()
    }

    Connections {
        target: carousel.controller
        function onAdvanceRequested() { carousel.step(1) }
    }

    PathView {
        id: slides

        readonly property int laidOut: Math.min(count, 3)

        objectName: "carouselView"
        anchors.fill: parent
        model: carousel.controller.featured
        pathItemCount: laidOut
        snapMode: PathView.SnapOneItem
        highlightRangeMode: PathView.StrictlyEnforceRange
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        interactive: count > 1
        dragMargin: height
        Accessible.role: Accessible.List
        Accessible.name: qsTr("À la une")

        // Slides side by side, the current one filling the view.
        path: Path {
            startX: slides.width / 2 - slides.laidOut * slides.width / 2
            startY: slides.height / 2
            PathLine {
                x: slides.width / 2 + slides.laidOut * slides.width / 2
                y: slides.height / 2
            }
        }

        delegate: FeaturedSlide {
            controller: carousel.controller
        }

        // Any pointer held on the carousel, on a slide or dragging it, stops the advance.
        PointHandler {
            onActiveChanged: {
                if (active) {
                    advance.complete()
                    carousel.controller.holdCarousel()
                } else {
                    carousel.controller.releaseCarousel()
                }
            }
        }

        // A horizontal wheel (or Shift with the wheel) turns the slides; a plain wheel
        // scrolls the page.
        WheelHandler {
            orientation: Qt.Horizontal
            target: null
            onWheel: event => carousel.step(event.angleDelta.x < 0 ? 1 : -1)
        }
        WheelHandler {
            orientation: Qt.Vertical
            acceptedModifiers: Qt.ShiftModifier
            target: null
            onWheel: event => carousel.step(event.angleDelta.y < 0 ? 1 : -1)
        }
    }

    NumberAnimation {
        id: advance

        target: slides
        property: "offset"
        duration: 800
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
    }
}
