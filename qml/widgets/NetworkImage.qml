import QtQuick
import Zelvano

// A picture from the media store, loaded through the network image provider (disk cache, decoded
// off the GUI thread at `decodeSize`: the displayed size at the screen's pixel ratio unless a
// screen asks otherwise), with a fallback item shown while it loads and when it cannot be loaded.
Item {
    id: root

    // The full address of the picture.
    property string source
    property alias fillMode: image.fillMode
    property string label
    // Shown instead of the picture while it loads or when it fails.
    property Component fallback: Rectangle { color: AppTheme.field }
    // Decoded pixels per displayed pixel on the screen that shows the picture.
    readonly property real decodeScale: ImageDecode.scale(Screen.devicePixelRatio)
    property size decodeSize: Qt.size(Math.ceil(width * decodeScale), Math.ceil(height * decodeScale))
    // No address at all counts as a picture that cannot be loaded.
    readonly property bool failed: source.length === 0 || image.status === Image.Error
    readonly property bool ready: image.status === Image.Ready

    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Loader {
        anchors.fill: parent
        active: !root.ready
        sourceComponent: root.fallback
    }

    Image {
        id: image
        anchors.fill: parent
        cache: true
        fillMode: Image.PreserveAspectCrop
        // Nothing is asked for before the item has a size, so no picture is decoded at full size.
        source: root.source.length > 0 && root.decodeSize.width > 0 && root.decodeSize.height > 0
                ? "image://network/" + (fillMode === Image.PreserveAspectCrop ? "crop/" : "fit/")
                  + encodeURIComponent(root.source)
                : ""
        sourceSize: root.decodeSize
        visible: root.ready
        Accessible.ignored: true
    }
}
