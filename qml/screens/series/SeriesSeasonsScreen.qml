import QtQuick
import QtQuick.Controls
import Zelvano

// A series split into its seasons, in ascending order; a season opens its episodes.
Page {
    id: screen

    required property var routeData

    objectName: "seriesSeasonsScreen"
    focus: true
    background: Rectangle { color: AppTheme.background }

    SeriesController {
        id: controller
        routeData: screen.routeData
    }

    CollapsingHeader {
        flickable: page
        expandedHeight: 220
        maxDecodeSize: Qt.size(720, 440)
        posterSource: ApiConstants.posterUrl(controller.representative.image)
        posterLabel: "Affiche : " + controller.title
        title: controller.title
        titlePixelSize: 16
    }

    Flickable {
        id: page
        objectName: "seasonsPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.height + 32
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 220 + 16
            width: page.width - 32
            spacing: 12

            ThemedText {
                width: parent.width
                textStyle: AppTheme.titleLarge
                text: "Choisissez une saison"
                Accessible.role: Accessible.Heading
            }
            ThemedText {
                objectName: "seasonsHeading"
                width: parent.width
                textStyle: AppTheme.bodyMedium
                text: controller.seasonsHeading
            }
            Repeater {
                model: controller.seasons
                delegate: SeriesItemCard {
                    required property var modelData
                    required property int index

                    objectName: "seasonCard"
                    width: column.width
                    poster: modelData.first
                    posterSize: Qt.size(70, 50)
                    fallbackIcon: "movie"
                    heading: "Saison " + modelData.season
                    headingSize: 16
                    headingWeight: Font.Bold
                    detailSize: 13
                    detail: modelData.count
                    trailingIcon: "chevron_right"
                    trailingColor: AppTheme.grey
                    onClicked: controller.openSeason(index)
                }
            }
        }
    }
}
