import QtQuick
import Zelvano

// A page's picture header that collapses as the page scrolls, down to a pinned bar, with the
// back button and a shadowed title: the poster cropped to fill under a gradient to the page
// background, or a plain dark grey when it cannot be loaded. Lay it over the top of the page it
// follows.
Item {
    id: header

    required property Flickable flickable
    property real expandedHeight: 220
    property real pinnedHeight: 56
    property string posterSource
    property string posterLabel
    // The largest size the poster is decoded at.
    property size maxDecodeSize: Qt.size(720, 440)
    property string title
    property int titlePixelSize: 16

    objectName: "collapsingHeader"
    z: 1
    width: parent.width
    height: Math.max(pinnedHeight, expandedHeight - flickable.contentY)
    clip: true

    NetworkImage {
        anchors.fill: parent
        source: header.posterSource
        label: header.posterLabel
        decodeSize: Qt.size(Math.min(header.maxDecodeSize.width, Math.ceil(header.width * decodeScale)),
                            Math.min(header.maxDecodeSize.height,
                                     Math.ceil(header.expandedHeight * decodeScale)))
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: AppTheme.background }
        }
    }
    IconButton {
        id: back
        objectName: "backButton"
        x: 4
        y: 4
        iconName: "arrow_back"
        label: "Retour"
        onClicked: Router.back()
    }
    ShadowedTitle {
        anchors.left: back.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        text: header.title
        pixelSize: header.titlePixelSize
        horizontalAlignment: Text.AlignLeft
    }
}
