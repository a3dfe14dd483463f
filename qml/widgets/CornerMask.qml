import QtQuick
import QtQuick.Shapes

// Paints the outside of rounded corners in the colour behind an item, so that a square picture
// shows rounded corners without an offscreen layer. Lay it over the picture, same size.
Shape {
    id: mask

    property real radius: 8
    // The colour of whatever lies behind the rounded item.
    property color color: "black"
    property bool roundTopLeft: true
    property bool roundTopRight: true
    property bool roundBottomLeft: true
    property bool roundBottomRight: true

    readonly property real r: Math.min(radius, width / 2, height / 2)

    Accessible.ignored: true

    ShapePath {
        fillColor: mask.color
        strokeColor: "transparent"
        PathSvg {
            path: {
                const r = mask.r
                const w = mask.width
                const h = mask.height
                let svg = ""
                if (mask.roundTopLeft)
                    svg += `M0 0H${r}A${r} ${r} 0 0 0 0 ${r}Z`
                if (mask.roundTopRight)
                    svg += `M${w} 0V${r}A${r} ${r} 0 0 0 ${w - r} 0Z`
                if (mask.roundBottomLeft)
                    svg += `M0 ${h}V${h - r}A${r} ${r} 0 0 0 ${r} ${h}Z`
                if (mask.roundBottomRight)
                    svg += `M${w} ${h}H${w - r}A${r} ${r} 0 0 0 ${w} ${h - r}Z`
                return svg
            }
        }
    }
}
