pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The signed-in user's profile with the account's menu, sign-out and deletion; signed out, an
// invitation to sign in.
ScreenPage {
    id: screen

    property var routeData
    readonly property authState session: AppContext.auth.state

    // A label and its value on a card.
    component InfoCard: Rectangle {
        id: card

        required property string label
        required property string value

        Layout.fillWidth: true
        implicitHeight: 56
        radius: AppTheme.cardRadius
        color: AppTheme.surface

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 16

            ThemedText {
                textStyle: AppTheme.bodyMedium
                text: card.label
                wrapMode: Text.NoWrap
            }
            ThemedText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: card.value
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }
    }

    // A row of the menu that opens its path.
    readonly property Component menuRow: MenuRow {
        required property var modelData

        Layout.fillWidth: true
        objectName: "menu" + modelData.path
        iconName: modelData.icon
        title: modelData.title
        onClicked: Router.open(modelData.path)
    }

    title: session.isConnected ? "Mon Profil" : "Profil"
    focus: true
    actions: [
        IconButton {
            objectName: "logoutAction"
            visible: screen.session.isConnected
            iconName: "logout"
            label: "Se déconnecter"
            onClicked: logoutDialog.open()
        }
    ]

    ProfileController {
        id: controller
    }

    ScrollColumn {
        objectName: "profileSignedIn"
        anchors.fill: parent
        visible: screen.session.isConnected
        margins: 16

        Rectangle {
            objectName: "avatar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            implicitWidth: 80
            implicitHeight: 80
            radius: 40
            color: AppTheme.primary

            ThemedText {
                objectName: "avatarInitial"
                anchors.centerIn: parent
                text: controller.initial
                color: AppTheme.onDark
                font.pixelSize: 32
                font.weight: Font.Bold
                wrapMode: Text.NoWrap
            }
        }

        ThemedText {
            objectName: "profileName"
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.titleLarge
            text: screen.session.account.username
        }
        ThemedText {
            objectName: "profileEmail"
            Layout.fillWidth: true
            Layout.topMargin: 4
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: screen.session.account.email
        }

        ColumnLayout {
            objectName: "infoCards"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: screen.session.hasAccount
            spacing: 8

            InfoCard {
                label: "Nom d'utilisateur"
                value: screen.session.account.username
            }
            InfoCard {
                label: "Email"
                value: screen.session.account.email
            }
            InfoCard {
                label: "Contact"
                value: screen.session.account.contact
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 24
            spacing: 0

            Repeater {
                model: [
                    { "icon": "star_outline", "title": "Mon abonnement", "path": "/subscription" },
                    { "icon": "ticket_outline", "title": "Mes tickets", "path": "/my-tickets" },
                    { "icon": "download_outline", "title": "Mes téléchargements", "path": "/downloads" },
                    { "icon": "notifications", "title": "Notifications", "path": "/notifications" }
                ]
                delegate: screen.menuRow
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppTheme.field
            }
            Repeater {
                model: [
                    { "icon": "info_outline", "title": "À propos", "path": "/about" },
                    { "icon": "article_outline", "title": "Conditions d'utilisation", "path": "/cgu" }
                ]
                delegate: screen.menuRow
            }
        }

        OutlinedButton {
            objectName: "deleteAccountButton"
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.bottomMargin: 8
            text: "Supprimer mon compte"
            iconName: "delete_outline"
            tint: AppTheme.alert
            borderColor: AppTheme.alert
            onClicked: deleteDialog.open()
        }
    }

    ColumnLayout {
        objectName: "profileSignedOut"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        visible: !screen.session.isConnected
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            name: "account_circle"
            color: AppTheme.grey
        }
        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "Connectez-vous pour voir votre profil"
        }
        FilledButton {
            objectName: "loginButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Se connecter"
            onClicked: Router.open("/login")
        }
    }

    ConfirmDialog {
        id: logoutDialog
        title: "Déconnexion"
        message: "Voulez-vous vraiment vous déconnecter ?"
        confirmText: "Déconnexion"
        onConfirmed: LogoutHelper.performLogout()
    }

    ConfirmDialog {
        id: deleteDialog
        title: "Supprimer le compte"
        message: "Cette action est irréversible. Voulez-vous vraiment supprimer votre compte ?"
        confirmText: "Supprimer"
        destructive: true
        onConfirmed: controller.deleteAccount()
    }
}
