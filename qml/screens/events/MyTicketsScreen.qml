pragma ComponentBehavior: Bound
import QtQuick
import Zelvano

// "Mes Tickets": the signed-in user's tickets in the service's order, each with its event found
// in the events list (redrawn when that list arrives); a ticket opens its code sheet. Signed out,
// a sentence asks to sign in.
ScreenPage {
    id: screen

    property var routeData
    readonly property var session: AppContext.auth.state
    readonly property bool signedIn: session.isConnected && session.userId > 0
    readonly property AsyncProvider tickets: signedIn
        ? AppContext.myTicketsProvider.get(session.userId) : null
    readonly property AsyncProvider events: AppContext.eventsProvider
    readonly property var eventList: events.value ?? []
    readonly property var ticketList: tickets ? (tickets.value ?? []) : []

    objectName: "myTicketsScreen"
    title: "Mes Tickets"

    onTicketsChanged: {
        if (tickets) {
            tickets.watch()
            events.watch()
        }
    }
    Component.onCompleted: ticketsChanged()

    ThemedText {
        objectName: "ticketsSignedOut"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        visible: !screen.signedIn
        horizontalAlignment: Text.AlignHCenter
        textStyle: AppTheme.bodyMedium
        text: "Connectez-vous pour voir vos tickets"
    }

    ListStates {
        anchors.fill: parent
        visible: screen.signedIn
        loading: screen.tickets !== null && screen.tickets.loading
        failed: screen.tickets !== null && screen.tickets.hasError
        empty: screen.ticketList.length === 0
        emptyIcon: "ticket_outline"
        emptyText: "Aucun ticket acheté"

        CardList {
            id: list
            objectName: "ticketsList"
            anchors.fill: parent
            visible: count > 0
            model: screen.ticketList
            spacing: 12
            Accessible.name: "Mes tickets"
            onOpened: index => sheet.show(screen.ticketList[index], screen.eventList)

            delegate: TicketCard {
                required property int index
                required property ticketItem modelData

                width: list.width - list.leftMargin - list.rightMargin
                ticket: modelData
                events: screen.eventList
                focusShown: ListView.isCurrentItem && list.activeFocus
                onClicked: list.opened(index)
            }
        }
        PullToRefresh {
            objectName: "ticketsPull"
            anchors.fill: parent
            flickable: list
            onRefresh: AppContext.myTicketsProvider.invalidate(screen.session.userId)
        }
    }

    TicketSheetDrawer {
        id: sheet
    }
}
