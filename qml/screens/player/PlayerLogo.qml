import QtQuick
import Zelvano

// The product's logo on the picture: corners rounded by 4 px, slightly see-through, and
// transparent to the pointer.
Canvas {
    id: logo

    readonly property url source: "qrc:/Zelvano/assets/images/logo_zelvano.jpeg"

    width: 32
    height: 32
    opacity: 0.9
    Accessible.role: Accessible.Graphic
    Accessible.name: "ZELVANO"

    onAvailableChanged: if (available) loadImage(source)
    onImageLoaded: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, 4, 4)
        ctx.clip()
        if (isImageLoaded(source))
            ctx.drawImage(source, 0, 0, width, height)
    }
}
