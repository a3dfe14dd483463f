pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The fourth tab: the account screens (or sign-in and registration), events and notifications,
// the information screens, and sign-out. It follows the session as it changes.
ScreenPage {
    id: screen

    property var routeData
    readonly property authState session: AppContext.auth.state

    // A heading over a group of rows.
    component SectionHeader: ThemedText {
        Layout.fillWidth: true
        Layout.topMargin: 20
        Layout.bottomMargin: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        color: AppTheme.grey
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
        Accessible.role: Accessible.Heading
    }

    // A row of the menu that opens its path; `badge` marks it with the red dot.
    readonly property Component menuRow: MenuRow {
        required property var modelData

        Layout.fillWidth: true
        objectName: "menu" + modelData.path
        iconName: modelData.icon
        title: modelData.title
        badge: modelData.badge ?? false
        onClicked: Router.open(modelData.path)
    }

    title: "Plus"
    focus: true

    ScrollColumn {
        anchors.fill: parent
        margins: 0

        SectionHeader {
            visible: screen.session.isConnected
            text: "Mon compte"
        }
        Repeater {
            model: screen.session.isConnected ? [
                { "icon": "person_outline", "title": "Mon profil", "path": "/profile" },
                { "icon": "star_outline", "title": "Mon abonnement", "path": "/subscription" },
                { "icon": "ticket_outline", "title": "Mes tickets", "path": "/my-tickets" },
                { "icon": "download_outline", "title": "Mes téléchargements", "path": "/downloads" }
            ] : []
            delegate: screen.menuRow
        }

        Rectangle {
            objectName: "signInCard"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: !screen.session.isConnected
            implicitHeight: card.implicitHeight + 32
            radius: AppTheme.cardRadius
            color: AppTheme.surface

            ColumnLayout {
                id: card
                anchors.fill: parent
                anchors.margins: 16
                spacing: 16

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    name: "account_circle"
                    color: AppTheme.grey
                }
                ThemedText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: AppTheme.bodyMedium
                    text: "Connectez-vous pour accéder à votre compte"
                }
                FilledButton {
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    text: "Se connecter"
                    onClicked: Router.open("/login")
                }
                OutlinedButton {
                    objectName: "registerButton"
                    Layout.fillWidth: true
                    text: "Créer un compte"
                    onClicked: Router.open("/register")
                }
            }
        }

        SectionHeader {
            text: "Contenu"
        }
        Repeater {
            model: [
                { "icon": "event_outline", "title": "Événements & Cinéma", "path": "/events" },
                { "icon": "notifications", "title": "Notifications", "path": "/notifications", "badge": true }
            ]
            delegate: screen.menuRow
        }

        SectionHeader {
            text: "Information"
        }
        Repeater {
            model: [
                { "icon": "info_outline", "title": "À propos de ZELVANO", "path": "/about" },
                { "icon": "article_outline", "title": "Conditions d'utilisation", "path": "/cgu" }
            ]
            delegate: screen.menuRow
        }

        OutlinedButton {
            objectName: "logoutButton"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 24
            visible: screen.session.isConnected
            text: "Se déconnecter"
            iconName: "logout"
            onClicked: logoutDialog.open()
        }

        Item {
            Layout.preferredHeight: 80
        }
    }

    ConfirmDialog {
        id: logoutDialog
        title: "Déconnexion"
        message: "Voulez-vous vous déconnecter ?"
        confirmText: "Déconnexion"
        onConfirmed: LogoutHelper.performLogout()
    }
}
