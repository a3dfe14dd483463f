import QtQuick
import QtQuick.Controls
import Zelvano

// A card of a series' seasons or episodes: a small rounded poster (a grey box with an icon when
// it cannot be loaded), an optional red tag, a heading, a grey detail line shown only when not
// empty, and an icon at the right. The screen handles `clicked`.
AbstractButton {
    id: card

    required property movie poster
    property size posterSize: Qt.size(70, 50)
    property string fallbackIcon: "movie"
    property string tag
    property string heading
    property int headingSize: 16
    property int headingWeight: Font.Bold
    property string detail
    property int detailSize: 13
    // Lines of the heading and of the detail before an ellipsis.
    property int maximumLines: 1
    property string trailingIcon: "chevron_right"
    property color trailingColor: AppTheme.grey

    implicitHeight: Math.max(posterSize.height, texts.implicitHeight) + topPadding + bottomPadding
    padding: 12
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: (tag.length > 0 ? tag + " : " : "") + heading
    Accessible.description: detail
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.cardRadius
        border.width: card.visualFocus ? 2 : 0
        border.color: AppTheme.onDark
    }

    contentItem: Row {
        spacing: 12

        Item {
            width: card.posterSize.width
            height: card.posterSize.height
            anchors.verticalCenter: parent.verticalCenter

            NetworkImage {
                id: picture
                anchors.fill: parent
                source: ApiConstants.posterUrl(card.poster.image)
                label: card.heading
                fallback: Rectangle {
                    color: AppTheme.field
                    Icon {
                        anchors.centerIn: parent
                        visible: picture.failed
                        name: card.fallbackIcon
                        color: AppTheme.grey
                    }
                }
            }
            CornerMask {
                anchors.fill: parent
                radius: 6
                color: AppTheme.surface
            }
        }

        Column {
            id: texts
            width: card.availableWidth - card.posterSize.width - trailing.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Rectangle {
                visible: card.tag.length > 0
                width: tagText.implicitWidth + 12
                height: tagText.implicitHeight + 4
                radius: 4
                color: Qt.rgba(229 / 255, 9 / 255, 20 / 255, 0.15)
                Text {
                    id: tagText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: card.tag
                    color: AppTheme.primary
                    font.pixelSize: 11
                    font.bold: true
                    Accessible.ignored: true
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.heading
                color: AppTheme.onDark
                font.pixelSize: card.headingSize
                font.weight: card.headingWeight
                wrapMode: Text.Wrap
                maximumLineCount: card.maximumLines
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                visible: card.detail.length > 0
                text: card.detail
                color: AppTheme.grey
                font.pixelSize: card.detailSize
                wrapMode: Text.Wrap
                maximumLineCount: card.maximumLines
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }

        Icon {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            name: card.trailingIcon
            color: card.trailingColor
        }
    }
}
