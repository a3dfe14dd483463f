import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// A catalogue of films and series (the streaming screen, the rental catalogue): the tabs
// "Films" and "Séries", the search field, the poster grid and the series list, each in its
// three states and pulled to refresh. The controller decides; this file lays out.
ScreenPage {
    id: screen

    property var routeData
    required property CatalogueController controller
    readonly property bool loading: controller.state === CatalogueController.Loading
    readonly property bool failed: controller.state === CatalogueController.Error

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: screen.visible
        onActivated: search.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "catalogueTabs"
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.background }
            Repeater {
                model: ["Films", "Séries"]
                TabButton {
                    required property string modelData
                    required property int index
                    objectName: index === 0 ? "filmsTab" : "seriesTab"
                    text: modelData
                    // The style writes a tab's text in capitals; the tabs read as written.
                    font.capitalization: Font.MixedCase
                    Accessible.name: modelData
                    Accessible.onPressAction: clicked()
                }
            }
        }

        SearchField {
            id: search
            Layout.fillWidth: true
            Layout.margins: 12
            onTextChanged: screen.controller.query = text
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            ListStates {
                loading: screen.loading
                failed: screen.failed
                empty: films.count === 0
                emptyText: "Aucun film disponible"

                PosterGrid {
                    id: films
                    objectName: "filmsGrid"
                    anchors.fill: parent
                    model: screen.controller.films
                    layout: screen.controller.grid(screen.Window.width)
                    Accessible.name: "Films"
                    onOpened: index => screen.controller.openFilm(index)
                }
                PullToRefresh {
                    anchors.fill: parent
                    flickable: films
                    onRefresh: screen.controller.refresh()
                }
            }

            // The series tab is made the first time it is chosen.
            Loader {
                active: tabs.currentIndex === 1 || item !== null
                sourceComponent: ListStates {
                    loading: screen.loading
                    failed: screen.failed
                    empty: series.count === 0
                    emptyText: "Aucune série disponible"

                    WideCardList {
                        id: series
                        objectName: "seriesList"
                        anchors.fill: parent
                        model: screen.controller.series
                        Accessible.name: "Séries"
                        onOpened: index => screen.controller.openSeries(index)
                    }
                    PullToRefresh {
                        anchors.fill: parent
                        flickable: series
                        onRefresh: screen.controller.refresh()
                    }
                }
            }
        }
    }
}
