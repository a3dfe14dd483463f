import QtQuick
import Zelvano

// A picture from the media store, decoded at twice its displayed size, with a fallback item
// shown while it loads and when it cannot be loaded.
Item {
    id: root

    // The full address of the picture.
    property string source
    property alias fillMode: image.fillMode
    property string label
    // Shown instead of the picture while it loads or when it fails.
    property Component fallback: Rectangle { color: AppTheme.field }
    readonly property bool failed: image.status === Image.Error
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
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        source: root.source
        sourceSize: Qt.size(Math.ceil(root.width * 2), Math.ceil(root.height * 2))
        visible: root.ready
        Accessible.ignored: true
    }
}
