import QtQuick
import QtQuick.Controls
import Zelvano

// The episodes of one season, in the order handed over; an episode opens its details.
Page {
    id: screen

    required property var routeData

    objectName: "seriesEpisodesScreen"
    focus: true
    background: Rectangle { color: AppTheme.background }

    SeriesController {
        id: controller
        routeData: screen.routeData
    }

    CollapsingHeader {
        flickable: page
        expandedHeight: 200
        maxDecodeSize: Qt.size(720, 400)
        posterSource: ApiConstants.posterUrl(controller.representative.image)
        posterLabel: "Affiche : " + controller.title
        title: controller.title + " — Saison " + controller.season
        titlePixelSize: 14
    }

    Flickable {
        id: page
        objectName: "episodesPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.height + 32
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 200 + 16
            width: page.width - 32
            spacing: 12

            ThemedText {
                objectName: "episodesHeading"
                width: parent.width
                textStyle: AppTheme.bodyMedium
                text: controller.episodesHeading
            }
            Repeater {
                model: controller.episodes
                delegate: SeriesItemCard {
                    required property var modelData
                    required property int index

                    objectName: "episodeCard"
                    width: column.width
                    poster: modelData.movie
                    posterSize: Qt.size(90, 60)
                    fallbackIcon: "play_circle"
                    tag: "Épisode " + modelData.number
                    heading: modelData.movie.title
                    headingSize: 14
                    headingWeight: Font.DemiBold
                    detailSize: 12
                    maximumLines: 2
                    detail: modelData.movie.synopsis
                    trailingIcon: "play_circle_filled"
                    trailingColor: AppTheme.primary
                    onClicked: controller.openEpisode(index)
                }
            }
        }
    }
}
