import QtQuick
import QtQuick.Layouts
import Zelvano

// "Films Gratuits": every free record as its own card, searched by title, without
// pull-to-refresh (the home screen's pull fetches the list again).
ScreenPage {
    id: screen

    property var routeData
    readonly property FreeFilmsController controller: FreeFilmsController {}

    objectName: "freeScreen"
    title: "Films Gratuits"

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: screen.visible
        onActivated: search.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            id: search
            Layout.fillWidth: true
            Layout.margins: 12
            onTextChanged: screen.controller.query = text
        }

        ListStates {
            Layout.fillWidth: true
            Layout.fillHeight: true
            loading: screen.controller.state === CatalogueController.Loading
            failed: screen.controller.state === CatalogueController.Error
            empty: grid.count === 0
            emptyText: "Aucun film gratuit disponible"

            PosterGrid {
                id: grid
                objectName: "freeGrid"
                anchors.fill: parent
                model: screen.controller.films
                layout: screen.controller.grid(screen.Window.width)
                Accessible.name: "Films gratuits"
                onOpened: index => screen.controller.openFilm(index)
            }
        }
    }
}
