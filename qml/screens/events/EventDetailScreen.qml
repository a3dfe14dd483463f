import QtQuick
import QtQuick.Controls
import Zelvano

// One event as it was when its card was chosen: the picture header, the title, date, place and
// places, the description, the price of one ticket, the trailer when there is one, and the
// purchase of one ticket (the payment page when signed in, the sign-in page otherwise).
Page {
    id: screen

    required property var routeData
    readonly property eventItem event: routeData
    readonly property bool signedIn: AppContext.auth.state.isConnected

    objectName: "eventDetailScreen"
    focus: true
    background: Rectangle { color: AppTheme.background }

    component InfoRow: Row {
        property string iconName
        property string text

        width: parent.width
        spacing: 8
        Icon {
            width: 18
            height: 18
            name: parent.iconName
            color: AppTheme.primary
        }
        ThemedText {
            width: parent.width - 26
            textStyle: AppTheme.bodyMedium
            text: parent.text
        }
    }

    CollapsingHeader {
        flickable: page
        expandedHeight: 250
        maxDecodeSize: Qt.size(720, 500)
        posterSource: ApiConstants.eventImageUrl(screen.event.image)
        posterLabel: screen.event.title
    }

    Flickable {
        id: page
        objectName: "eventPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.height
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 250 + 16
            width: page.width - 32
            spacing: 16

            ThemedText {
                objectName: "eventTitle"
                width: parent.width
                textStyle: AppTheme.headlineMedium
                text: screen.event.title
                Accessible.role: Accessible.Heading
            }
            Column {
                width: parent.width
                spacing: 8
                InfoRow { iconName: "calendar_today"; text: screen.event.date }
                InfoRow { iconName: "location_on"; text: screen.event.lieu }
                InfoRow {
                    objectName: "placesRow"
                    iconName: "confirmation_number"
                    text: screen.event.total + " place(s) disponible(s)"
                }
            }
            ThemedText {
                width: parent.width
                textStyle: AppTheme.bodyLarge
                text: screen.event.content
            }
            Rectangle {
                width: parent.width
                height: priceRow.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.field

                ThemedText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: AppTheme.bodyLarge
                    text: "Prix par ticket"
                }
                ThemedText {
                    id: priceRow
                    objectName: "ticketPrice"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    color: AppTheme.secondary
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    wrapMode: Text.NoWrap
                    text: MoneyFormat.fcfa(screen.event.price)
                }
            }
            OutlinedButton {
                objectName: "trailerButton"
                width: parent.width
                visible: screen.event.annonce.length > 0
                iconName: "play_arrow"
                text: "Voir la bande-annonce"
                onClicked: Router.open("/annonce-player", {
                    url: ApiConstants.eventTrailerUrl(screen.event.annonce),
                    title: screen.event.title
                })
            }
            FilledButton {
                objectName: "buyTicketButton"
                width: parent.width
                iconName: "confirmation_number"
                text: "Acheter un ticket"
                onClicked: {
                    if (screen.signedIn)
                        Router.open("/payment", {
                            type: "ticket",
                            eventId: screen.event.id,
                            amount: screen.event.price,
                            title: screen.event.title
                        })
                    else
                        Router.open("/login")
                }
            }
            OutlinedButton {
                objectName: "calendarButton"
                width: parent.width
                iconName: "event_available"
                text: "Ajouter au calendrier"
                onClicked: {
                    const saved = EventFiles.saveCalendarEntry(screen.event)
                    Snackbar.show(saved.message, 5000, saved.ok ? Snackbar.Success : Snackbar.Alert)
                }
            }
            Item { width: 1; height: 80 }
        }
    }
}
