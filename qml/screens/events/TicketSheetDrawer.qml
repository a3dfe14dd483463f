import QtQuick
import QtQuick.Controls
import Zelvano

// A ticket's code sheet, rising from the bottom over the page: the number, the code on its white
// panel, the event, the status worked out when the sheet opens, and the ticket's id; the ticket
// can be saved as a printable PDF. Closes when dragged down, on a tap outside, or with Escape.
Drawer {
    id: drawer

    property ticketItem ticket
    property ticketSheet sheet

    // Works out the status and the code's text at this moment, then rises.
    function show(ticket: ticketItem, events: var) {
        drawer.ticket = ticket
        drawer.sheet = TicketFormat.sheetNow(ticket, events)
        open()
    }

    objectName: "ticketSheet"
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 40, parent ? parent.height : 0)
    modal: true
    focus: true
    interactive: visible

    // The page under the sheet darkens as the sheet rises.
    Overlay.modal: Rectangle {
        color: AppTheme.scrim
    }

    background: Rectangle {
        color: AppTheme.surface
        radius: 20
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Column {
        id: content
        x: 24
        y: 12
        width: drawer.width - 48
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: "Ticket N° " + drawer.ticket.numero

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: Qt.rgba(AppTheme.grey.r, AppTheme.grey.g, AppTheme.grey.b, 0.4)
        }
        ThemedText {
            objectName: "sheetTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            color: AppTheme.onDark
            font.pixelSize: 18
            font.weight: Font.Bold
            text: "Ticket N° " + drawer.ticket.numero
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: code.width + 32
            height: code.height + 32
            radius: 12
            color: "white"
            QrCode {
                id: code
                objectName: "ticketCode"
                x: 16
                y: 16
                width: 200
                height: 200
                margin: 10
                text: drawer.sheet.payload
                Accessible.role: Accessible.Graphic
                Accessible.name: "Code du ticket N° " + drawer.ticket.numero
            }
        }
        Column {
            width: parent.width
            visible: drawer.sheet.eventFound
            spacing: 4
            ThemedText {
                objectName: "sheetEventTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.onDark
                font.weight: Font.DemiBold
                text: drawer.sheet.event.title
            }
            ThemedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: AppTheme.bodyMedium
                text: "Lieu : " + drawer.sheet.event.lieu
            }
            ThemedText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: AppTheme.bodyMedium
                text: "Date : " + drawer.sheet.event.date
            }
        }
        Rectangle {
            readonly property color tone: drawer.sheet.valid ? AppTheme.success : AppTheme.alert

            objectName: "statusChip"
            anchors.horizontalCenter: parent.horizontalCenter
            width: status.implicitWidth + 24
            height: status.implicitHeight + 12
            radius: 6
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
            ThemedText {
                id: status
                objectName: "statusText"
                anchors.centerIn: parent
                color: parent.tone
                font.weight: Font.Bold
                wrapMode: Text.NoWrap
                text: "Statut : " + drawer.sheet.status
            }
        }
        ThemedText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: AppTheme.bodyMedium
            font.pixelSize: 12
            text: "ID : " + drawer.ticket.id
        }
        OutlinedButton {
            objectName: "saveTicketButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "save_alt"
            text: "Enregistrer le billet"
            onClicked: {
                const saved = EventFiles.saveTicket(drawer.ticket, drawer.sheet)
                Snackbar.show(saved.message, 5000, saved.ok ? Snackbar.Success : Snackbar.Alert)
            }
        }
    }
}
