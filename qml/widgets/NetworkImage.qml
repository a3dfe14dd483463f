import QtQuick
import Zelvano

// A picture from the media store, loaded through the network image provider (disk cache, decoded
// off the GUI thread at `decodeSize`, twice the displayed size unless a screen asks otherwise),
// with a fallback item shown while it loads and when it cannot be loaded.
Item {
    id: root

    // The full address of the picture.
    property string source
    property alias fillMode: image.fillMode
    property string label
    // Shown instead of the picture while it loads or when it fails.
    property Component fallback: Rectangle { color: AppTheme.field }
    property size decodeSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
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
