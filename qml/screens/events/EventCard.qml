import QtQuick
import QtQuick.Controls
import Zelvano

// One event of the list: its picture, the title on two lines at most, the date and place, the
// price of a ticket and the places offered. The list handles `clicked`.
AbstractButton {
    id: card

    required property eventItem event
    property bool focusShown: visualFocus

    objectName: "eventCard"
    padding: 0
    focusPolicy: Qt.ClickFocus
    Accessible.role: Accessible.Button
    Accessible.name: event.title
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.cardRadius
        border.width: card.focusShown ? 2 : 0
        border.color: AppTheme.onDark
    }

    contentItem: Column {
        spacing: 0

        Item {
            width: card.width
            height: 180

            NetworkImage {
                id: picture
                anchors.fill: parent
                source: ApiConstants.eventImageUrl(card.event.image)
                label: card.event.title
                decodeSize: Qt.size(720, 360)
                // Nothing while it loads; the event icon on grey when it cannot be loaded.
                fallback: Rectangle {
                    color: picture.failed ? AppTheme.field : "transparent"
                    Icon {
                        objectName: "eventFallbackIcon"
                        anchors.centerIn: parent
                        width: 48
                        height: 48
                        visible: picture.failed
                        name: "event"
                        color: AppTheme.grey
                    }
                }
            }
            CornerMask {
                anchors.fill: parent
                radius: AppTheme.cardRadius
                color: AppTheme.background
                roundBottomLeft: false
                roundBottomRight: false
            }
        }

        Column {
            x: 12
            width: card.width - 24
            topPadding: 12
            bottomPadding: 12
            spacing: 8

            ThemedText {
                objectName: "eventTitle"
                width: parent.width
                textStyle: AppTheme.titleMedium
                font.weight: Font.Bold
                maximumLineCount: 2
                elide: Text.ElideRight
                text: card.event.title
            }
            Row {
                width: parent.width
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "calendar_today"
                    color: AppTheme.grey
                }
                ThemedText {
                    id: dateText
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: AppTheme.bodyMedium
                    font.pixelSize: 13
                    wrapMode: Text.NoWrap
                    text: card.event.date
                }
                Item { width: 8; height: 1 }
                Icon {
                    id: placeIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "location_on"
                    color: AppTheme.grey
                }
                ThemedText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - x)
                    textStyle: AppTheme.bodyMedium
                    font.pixelSize: 13
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    text: card.event.lieu
                }
            }
            Item {
                width: parent.width
                height: Math.max(price.implicitHeight, places.implicitHeight)
                ThemedText {
                    id: price
                    objectName: "eventPrice"
                    anchors.left: parent.left
                    textStyle: AppTheme.bodyLarge
                    color: AppTheme.secondary
                    font.weight: Font.Bold
                    wrapMode: Text.NoWrap
                    text: MoneyFormat.wholeFcfa(card.event.price) + " FCFA / ticket"
                }
                ThemedText {
                    id: places
                    objectName: "eventPlaces"
                    anchors.right: parent.right
                    textStyle: AppTheme.bodyMedium
                    font.pixelSize: 13
                    wrapMode: Text.NoWrap
                    text: card.event.total + " place(s)"
                }
            }
        }
    }
}
