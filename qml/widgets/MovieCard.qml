import QtQuick
import QtQuick.Controls
import Zelvano

// The poster card of the home rows and the film grids: the poster with its tier badge, the
// title, the type and, for a rental, the price line. It neither fetches nor navigates: the screen
// that places it handles `clicked`.
AbstractButton {
    id: card

    required property movie movie
    // Infinity: the card takes the width its container gives it (a grid cell).
    property real cardWidth: Infinity
    property real posterHeight: 180
    // The colour behind the card, which its rounded poster corners show.
    property color backdrop: AppTheme.background

    readonly property planBadge badge: MovieCardFormat.buildPlanBadge(movie.forfait)
    readonly property string priceLine: MovieCardFormat.priceLine(movie)
    // The focus ring; a list that moves its current card with the arrow keys shows it there.
    property bool focusShown: visualFocus
    // How far the film was watched, from 0 to 1, as a thin red bar under the poster; none when
    // below 0.
    property real progress: -1

    implicitWidth: Number.isFinite(cardWidth) ? cardWidth : 0
    implicitHeight: content.implicitHeight
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: movie.title
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    component PlanBadge: Rectangle {
        id: badgeBox

        required property planBadge badge

        implicitWidth: badgeRow.implicitWidth + 8
        implicitHeight: badgeRow.implicitHeight + 4
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.65)
        border.width: 1
        border.color: badge.color
        Accessible.role: Accessible.StaticText
        Accessible.name: badge.label

        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 3
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: badgeBox.badge.icon
                color: badgeBox.badge.color
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: badgeBox.badge.label
                color: badgeBox.badge.color
                font.pixelSize: 9
                font.weight: Font.Bold
                font.letterSpacing: 0.5
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        color: "transparent"
        border.width: card.focusShown ? 2 : 0
        border.color: AppTheme.onDark
        radius: 8
    }

    contentItem: Column {
        id: content
        spacing: 0

        Item {
            id: posterBox
            width: card.width
            height: card.posterHeight

            NetworkImage {
                id: poster
                objectName: "posterImage"
                anchors.fill: parent
                source: ApiConstants.posterUrl(card.movie.image)
                label: card.movie.title
                decodeSize: MovieCardFormat.posterDecodeSize(card.cardWidth, card.posterHeight, card.width,
                                                             poster.decodeScale)
                fallback: Rectangle {
                    color: AppTheme.field
                    Spinner {
                        anchors.centerIn: parent
                        visible: !poster.failed
                    }
                    Icon {
                        objectName: "posterFallbackIcon"
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        visible: poster.failed
                        name: "movie"
                        color: AppTheme.grey
                    }
                }
            }

            CornerMask {
                anchors.fill: parent
                radius: 8
                color: card.backdrop
            }

            PlanBadge {
                objectName: "planBadge"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                visible: card.badge.shown
                badge: card.badge
            }
        }

        Item {
            width: card.width
            height: 6

            Rectangle {
                objectName: "progressTrack"
                visible: card.progress >= 0
                y: 2
                width: parent.width
                height: 3
                radius: 1.5
                color: AppTheme.field

                Rectangle {
                    objectName: "progressBar"
                    width: parent.width * Math.min(1, Math.max(0, card.progress))
                    height: parent.height
                    radius: parent.radius
                    color: AppTheme.primary
                }
            }
        }

        ThemedText {
            width: card.width
            textStyle: AppTheme.bodyMedium
            color: AppTheme.onDark
            font.weight: Font.Medium
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: card.movie.title
        }

        ThemedText {
            width: card.width
            visible: card.movie.type.length > 0
            textStyle: AppTheme.bodyMedium
            font.pixelSize: 11
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: card.movie.type
        }

        ThemedText {
            objectName: "priceLine"
            width: card.width
            visible: card.priceLine.length > 0
            color: AppTheme.secondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: card.priceLine
        }
    }
}
