import QtQuick
import QtQml
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// "Mes locations": signed out, an invitation to sign in; signed in, the user's rented films,
// searched by title and filtered by type, pulled to refresh. Follows the session as it changes.
// When the service cannot be reached, the user's offline copies under a thin bar that says so.
ScreenPage {
    id: screen

    property var routeData
    readonly property RentalsController controller: RentalsController {}

    objectName: "rentalScreen"
    title: "Mes locations"

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: screen.visible && screen.controller.signedIn
        onActivated: search.forceActiveFocus()
    }

    Column {
        objectName: "signedOutView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        visible: !screen.controller.signedIn
        spacing: 16

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            Icon {
                anchors.fill: parent
                name: "videocam_off"
                color: AppTheme.grey
            }
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            font.pixelSize: 16
            text: "Connectez-vous pour voir\nvos films loués"
        }
        FilledButton {
            objectName: "signInButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Se connecter"
            onClicked: screen.controller.signIn()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.controller.signedIn
        spacing: 0

        Rectangle {
            objectName: "offlineBar"
            Layout.fillWidth: true
            implicitHeight: offlineLabel.implicitHeight + 8
            visible: screen.controller.offline
            color: AppTheme.surface
            Accessible.role: Accessible.StaticText
            Accessible.name: offlineLabel.text

            ThemedText {
                id: offlineLabel
                anchors.centerIn: parent
                color: AppTheme.grey
                font.pixelSize: 12
                text: "Hors ligne — vos copies"
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8

            SearchField {
                id: search
                Layout.fillWidth: true
                onTextChanged: screen.controller.query = text
            }
            IconButton {
                id: filterButton
                objectName: "filterButton"
                iconName: "filter_list"
                iconColor: AppTheme.grey
                label: qsTr("Filtrer : ") + screen.controller.typeFilter
                onClicked: filterMenu.open()

                Menu {
                    id: filterMenu
                    objectName: "filterMenu"
                    y: filterButton.height
                    background: Rectangle {
                        implicitWidth: 160
                        color: AppTheme.surface
                        radius: 4
                    }
                    Instantiator {
                        model: screen.controller.typeFilters
                        delegate: MenuItem {
                            required property string modelData
                            objectName: "filter_" + modelData
                            text: modelData
                            height: 48
                            Accessible.name: modelData
                            Accessible.checkable: true
                            Accessible.checked: screen.controller.typeFilter === modelData
                            onTriggered: screen.controller.typeFilter = modelData
                        }
                        onObjectAdded: (index, item) => filterMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => filterMenu.removeItem(item)
                    }
                }
            }
        }

        ListStates {
            Layout.fillWidth: true
            Layout.fillHeight: true
            loading: screen.controller.state === RentalsController.Loading

            WideCardList {
                id: rentals
                objectName: "rentalsList"
                anchors.fill: parent
                model: screen.controller.rentals
                Accessible.name: "Mes locations"
                onOpened: index => screen.controller.open(index)
            }
            PullToRefresh {
                anchors.fill: parent
                flickable: rentals
                onRefresh: screen.controller.refresh()
            }

            Column {
                objectName: "rentalsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 360)
                visible: rentals.count === 0
                spacing: 16
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    name: "movie"
                    color: AppTheme.grey
                }
                ThemedText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: AppTheme.bodyMedium
                    font.pixelSize: 16
                    text: screen.controller.emptyText
                }
            }
        }
    }
}
