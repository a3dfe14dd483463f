import QtQuick
import QtQuick.Controls
import Zelvano

// One ticket: the ticket mark, its number and event (or the event's number while the events are
// not known), and the code icon. The list handles `clicked`.
AbstractButton {
    id: card

    required property ticketItem ticket
    // The events list as far as it is known.
    property var events: []
    readonly property string eventLine: TicketFormat.eventLine(ticket, events)
    property bool focusShown: visualFocus

    objectName: "ticketCard"
    padding: 12
    focusPolicy: Qt.ClickFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Ticket #" + ticket.id + ", " + eventLine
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

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 8
            color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.15)
            Icon {
                anchors.centerIn: parent
                width: 28
                height: 28
                name: "confirmation_number"
                color: AppTheme.primary
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: card.availableWidth - 48 - 24 - 24
            spacing: 4
            ThemedText {
                width: parent.width
                textStyle: AppTheme.bodyLarge
                font.weight: Font.Bold
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: "Ticket #" + card.ticket.id
            }
            ThemedText {
                objectName: "ticketEvent"
                width: parent.width
                textStyle: AppTheme.bodyMedium
                font.pixelSize: 13
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                text: card.eventLine
            }
            ThemedText {
                width: parent.width
                textStyle: AppTheme.bodyMedium
                color: AppTheme.secondary
                font.weight: Font.DemiBold
                wrapMode: Text.NoWrap
                text: "Numéro : " + card.ticket.numero
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            name: "qr_code"
            color: AppTheme.grey
        }
    }
}
