pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The video files the user keeps in the documents folder's "zelvano_downloads": play or delete.
ScreenPage {
    id: screen

    property var routeData

    title: "Mes Téléchargements"
    actions: [
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            label: "Actualiser"
            onClicked: controller.loadDownloads()
        }
    ]

    DownloadsScreenController {
        id: controller
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.isLoading
    }

    ListView {
        objectName: "downloadsList"
        anchors.fill: parent
        visible: !controller.isLoading && controller.files.length > 0
        clip: true
        model: controller.files
        activeFocusOnTab: false
        delegate: Item {
            id: card

            required property string modelData
            readonly property string name: controller.fileName(modelData)

            objectName: "downloadCard"
            width: ListView.view.width
            implicitHeight: box.height + 12

            Rectangle {
                id: box
                x: 12
                y: 6
                width: parent.width - 24
                height: row.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.surface

                RowLayout {
                    id: row
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 12

                    Icon {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        name: "movie"
                        color: AppTheme.primary
                    }
                    ThemedText {
                        objectName: "downloadName"
                        Layout.fillWidth: true
                        textStyle: AppTheme.bodyLarge
                        text: card.name
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    IconButton {
                        objectName: "playButton"
                        iconName: "play_arrow"
                        iconColor: AppTheme.primary
                        label: "Lire " + card.name
                        onClicked: controller.playLocal(card.modelData)
                    }
                    IconButton {
                        objectName: "deleteButton"
                        iconName: "delete"
                        iconColor: AppTheme.alert
                        label: "Supprimer " + card.name
                        onClicked: {
                            deleteDialog.path = card.modelData
                            deleteDialog.open()
                        }
                    }
                }
            }
        }
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !controller.isLoading && controller.files.length === 0
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            name: "download_done"
            color: AppTheme.grey
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.titleMedium
            color: AppTheme.grey
            text: "Aucun téléchargement"
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            color: AppTheme.grey
            font.pixelSize: 13
            text: "Les films téléchargés apparaîtront ici"
        }
    }

    ConfirmDialog {
        id: deleteDialog

        property string path

        objectName: "deleteDialog"
        title: "Supprimer le fichier"
        message: "Voulez-vous supprimer ce téléchargement ?"
        confirmText: "Supprimer"
        destructive: true
        onConfirmed: controller.deleteFile(path)
    }
}
