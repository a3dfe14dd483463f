import QtQuick
import QtQuick.Controls
import Zelvano

// The wide card of the series lists and the rentals list: poster, title, type, category (or a
// subtitle), the price line of a rental, and a chevron. The screen handles `clicked`.
AbstractButton {
    id: card

    required property movie movie
    // Replaces the category line when not empty.
    property string subtitle
    readonly property string priceLine: MovieCardFormat.priceLine(movie)
    // The focus ring; a list that moves its current card with the arrow keys shows it there.
    property bool focusShown: visualFocus

    implicitHeight: Math.max(120, details.implicitHeight + 24) + topInset + bottomInset
    leftInset: 16
    rightInset: 16
    topInset: 6
    bottomInset: 6
    leftPadding: leftInset
    rightPadding: rightInset + 12
    topPadding: topInset
    bottomPadding: bottomInset
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: movie.title
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        color: AppTheme.surface
        radius: AppTheme.cardRadius
        border.width: card.focusShown ? 2 : 0
        border.color: AppTheme.onDark
    }

    contentItem: Row {
        spacing: 12

        Item {
            width: 90
            height: 120
            anchors.verticalCenter: parent.verticalCenter

            NetworkImage {
                id: poster
                anchors.fill: parent
                source: ApiConstants.posterUrl(card.movie.image)
                label: card.movie.title
                // Nothing while it loads; the film icon when it cannot be loaded.
                fallback: Rectangle {
                    color: poster.failed ? AppTheme.field : "transparent"
                    Icon {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        visible: poster.failed
                        name: "movie"
                        color: AppTheme.grey
                    }
                }
            }

            // The poster's left corners are the card's: outside them lies the page.
            CornerMask {
                anchors.fill: parent
                radius: AppTheme.cardRadius
                color: AppTheme.background
                roundTopRight: false
                roundBottomRight: false
            }
        }

        Column {
            id: details
            width: card.availableWidth - 90 - 12 - 12 - chevron.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ThemedText {
                width: parent.width
                textStyle: AppTheme.titleMedium
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: card.movie.title
            }
            ThemedText {
                width: parent.width
                textStyle: AppTheme.bodyMedium
                text: card.movie.type
            }
            ThemedText {
                width: parent.width
                textStyle: AppTheme.bodyMedium
                color: AppTheme.primary
                text: card.subtitle.length > 0 ? card.subtitle : card.movie.categorie
            }
            ThemedText {
                width: parent.width
                visible: card.priceLine.length > 0
                textStyle: AppTheme.bodyMedium
                color: AppTheme.secondary
                text: card.priceLine
            }
        }

        Icon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: AppTheme.grey
        }
    }
}
