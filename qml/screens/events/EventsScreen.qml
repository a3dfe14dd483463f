pragma ComponentBehavior: Bound
import QtQuick
import Zelvano

// "Événements": the service's cinema events in its order; a card opens the event's page.
ScreenPage {
    id: screen

    property var routeData
    readonly property AsyncProvider provider: AppContext.eventsProvider
    readonly property var events: provider.value ?? []

    objectName: "eventsScreen"
    title: "Événements"
    Component.onCompleted: provider.watch()

    ListStates {
        anchors.fill: parent
        loading: screen.provider.loading
        failed: screen.provider.hasError
        retry: () => screen.provider.invalidate()
        empty: screen.events.length === 0
        emptyText: "Aucun événement disponible"

        CardList {
            id: list
            objectName: "eventsList"
            anchors.fill: parent
            visible: count > 0
            model: screen.events
            spacing: 16
            Accessible.name: "Événements"
            onOpened: index => {
                const event = screen.events[index]
                Router.open("/event/" + event.id, event)
            }

            delegate: EventCard {
                required property int index
                required property eventItem modelData

                width: list.width - list.leftMargin - list.rightMargin
                event: modelData
                focusShown: ListView.isCurrentItem && list.activeFocus
                onClicked: list.opened(index)
            }
        }
        PullToRefresh {
            objectName: "eventsPull"
            anchors.fill: parent
            flickable: list
            onRefresh: screen.provider.invalidate()
        }
    }
}
