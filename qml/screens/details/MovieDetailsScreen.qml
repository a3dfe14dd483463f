pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvano

// One film or episode: its poster in a header that collapses as the page scrolls, the controls
// to watch, rent, keep an offline copy and see the trailer, its likes and views, tags, author and
// synopsis. What the viewer may do is decided by the controller; refusals come back as dialogs.
Page {
    id: screen

    required property movie routeData
    readonly property authState session: AppContext.auth.state
    readonly property real expandedHeader: 280
    readonly property real pinnedHeader: 56

    objectName: "movieDetailsScreen"
    focus: true
    background: Rectangle { color: AppTheme.background }

    // One word about the film on a grey pill; an empty text shows nothing.
    component Tag: Rectangle {
        id: tag

        required property string text

        visible: text.length > 0
        implicitWidth: label.implicitWidth + 20
        implicitHeight: label.implicitHeight + 8
        radius: 20
        color: AppTheme.field

        ThemedText {
            id: label
            anchors.centerIn: parent
            color: AppTheme.onDark
            font.pixelSize: 12
            wrapMode: Text.NoWrap
            text: tag.text
        }
    }

    // The play controls by the film's tier: free, for rent, or by subscription.
    component PlayButton: ColumnLayout {
        id: playButton

        required property movie film
        required property bool signedIn
        required property string rentLabel

        signal play
        signal rent

        spacing: 12

        FilledButton {
            id: play
            objectName: "playButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            text: playButton.film.isFree ? "Regarder gratuitement"
                : playButton.film.isRental ? "Regarder" : "Regarder maintenant"
            contentItem: Item {
                implicitWidth: playLabel.implicitWidth
                implicitHeight: playLabel.implicitHeight

                Row {
                    id: playLabel
                    anchors.centerIn: parent
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play_arrow"
                        color: AppTheme.onDark
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: play.text
                        font: play.font
                        color: AppTheme.onDark
                        Accessible.ignored: true
                    }
                }
            }
            onClicked: playButton.play()
        }
        OutlinedButton {
            objectName: "rentButton"
            visible: !playButton.film.isFree && playButton.film.isRental
            Layout.fillWidth: true
            borderColor: AppTheme.secondary
            tint: AppTheme.secondary
            iconName: "shopping_cart"
            text: playButton.rentLabel
            onClicked: playButton.rent()
        }
        OutlinedButton {
            objectName: "subscribeHint"
            visible: !playButton.film.isFree && !playButton.film.isRental && !playButton.signedIn
            Layout.fillWidth: true
            borderColor: AppTheme.primary
            tint: AppTheme.primary
            iconName: "star"
            font.pixelSize: 12
            text: playButton.film.isClassic ? "S'abonner (CLASSIQUE ou PREMIUM)"
                                            : "S'abonner (PREMIUM requis)"
            onClicked: Router.open("/subscription")
        }
    }

    // The offline copy of a rental film: its making, its time left, or the button to make it.
    component DownloadButton: Item {
        id: downloadButton

        required property MovieDetailsController details

        signal download
        signal remove

        implicitHeight: Math.max(progress.implicitHeight, available.implicitHeight,
                                 downloadAction.visible ? downloadAction.implicitHeight : 0)

        ColumnLayout {
            id: progress
            objectName: "downloadProgress"
            width: parent.width
            visible: downloadButton.details.downloadState === MovieDetailsController.Downloading
            spacing: 6

            ProgressBar {
                id: bar
                Layout.fillWidth: true
                value: downloadButton.details.downloadProgress
                Accessible.name: "Téléchargement"
                background: Rectangle {
                    implicitHeight: 4
                    radius: 2
                    color: AppTheme.field
                }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: AppTheme.primary
                    }
                }
            }
            ThemedText {
                color: AppTheme.grey
                font.pixelSize: 12
                text: "Téléchargement : " + Math.round(downloadButton.details.downloadProgress * 100) + " %"
                      + (downloadButton.details.runningCopySize.length > 0
                         ? " — " + downloadButton.details.runningCopySize : "")
            }
        }

        RowLayout {
            id: available
            objectName: "offlineCopy"
            width: parent.width
            visible: downloadButton.details.downloadState === MovieDetailsController.Available
            spacing: 8

            Icon {
                name: "download_done"
                color: AppTheme.success
            }
            ThemedText {
                Layout.fillWidth: true
                color: AppTheme.grey
                font.pixelSize: 12
                text: downloadButton.details.availableText
            }
            IconButton {
                objectName: "deleteCopyButton"
                iconName: "delete"
                iconColor: AppTheme.alert
                label: "Supprimer la copie locale"
                onClicked: downloadButton.remove()
            }
        }

        OutlinedButton {
            id: downloadAction
            objectName: "downloadButton"
            width: parent.width
            visible: downloadButton.details.downloadState === MovieDetailsController.Absent
            borderColor: AppTheme.primary
            tint: AppTheme.primary
            iconName: "download"
            text: "Télécharger (3 jours)"
            onClicked: downloadButton.download()
        }

        Text {
            objectName: "copySize"
            textFormat: Text.PlainText
            width: parent.width
            visible: downloadAction.visible && text !== ""
            text: downloadButton.details.copySize
            color: AppTheme.grey
            font.pixelSize: AppTheme.bodyMedium.size
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: text
        }
    }

    MovieDetailsController {
        id: controller
        movie: screen.routeData
        onDialogRequested: (title, message, actionLabel, action) => {
            refusal.title = title
            refusal.message = message
            refusal.confirmText = actionLabel
            refusal.action = action
            refusal.open()
        }
        onNoticeRequested: (text, success) => Snackbar.show(text, 4000, success ? Snackbar.Success : Snackbar.Alert)
    }

    // Above the page: the poster, shrinking to a pinned bar as the page scrolls and growing when
    // the page is pulled further down.
    Item {
        id: header
        objectName: "posterHeader"
        z: 1
        width: parent.width
        height: Math.max(screen.pinnedHeader, screen.expandedHeader - page.contentY)
        clip: true

        Rectangle {
            anchors.fill: parent
            color: AppTheme.background
        }
        NetworkImage {
            objectName: "poster"
            anchors.fill: parent
            source: ApiConstants.posterUrl(screen.routeData.image)
            label: "Affiche : " + screen.routeData.title
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: AppTheme.background }
            }
        }
        IconButton {
            objectName: "backButton"
            x: 4
            y: 4
            iconName: "arrow_back"
            label: "Retour"
            onClicked: Router.back()
        }
    }

    Flickable {
        id: page
        objectName: "detailsPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.y + content.implicitHeight
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: screen.expandedHeader + 8
            width: page.width - 32
            spacing: 16

            Item {
                objectName: "playArea"
                Layout.fillWidth: true
                implicitHeight: controller.isLoading ? 50 : playButton.implicitHeight

                BusyIndicator {
                    objectName: "playSpinner"
                    anchors.centerIn: parent
                    height: 50
                    visible: controller.isLoading
                    running: visible
                    Material.accent: AppTheme.primary
                    Accessible.name: "Vérification de l'accès"
                }
                PlayButton {
                    id: playButton
                    width: parent.width
                    visible: !controller.isLoading
                    film: screen.routeData
                    signedIn: screen.session.isConnected
                    rentLabel: controller.rentLabel
                    onPlay: controller.handlePlay()
                    onRent: controller.handleRent()
                }
            }

            DownloadButton {
                Layout.fillWidth: true
                visible: screen.routeData.isRental
                details: controller
                onDownload: controller.handleDownload()
                onRemove: deleteConfirmation.open()
            }

            OutlinedButton {
                objectName: "trailerButton"
                Layout.fillWidth: true
                visible: screen.routeData.annonce.length > 0
                iconName: "play_circle"
                text: "Voir la bande-annonce"
                onClicked: Router.open("/annonce-player", {
                    "url": ApiConstants.trailerUrl(screen.routeData.annonce),
                    "title": screen.routeData.title
                })
            }

            RowLayout {
                spacing: 0

                AbstractButton {
                    id: likeControl
                    objectName: "likeButton"
                    focusPolicy: Qt.StrongFocus
                    padding: 4
                    Accessible.role: Accessible.Button
                    Accessible.name: "J'aime : " + controller.likesCount
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: controller.addLike()

                    background: Rectangle {
                        radius: AppTheme.buttonRadius
                        color: likeControl.down ? AppTheme.field : "transparent"
                        border.width: likeControl.visualFocus ? 1 : 0
                        border.color: AppTheme.onDark
                    }
                    contentItem: Row {
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "thumb_up"
                            color: AppTheme.primary
                        }
                        Text {
                            objectName: "likesCount"
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: controller.likesCount
                            color: AppTheme.onDark
                            font.pixelSize: AppTheme.bodyLarge.size
                            font.weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                    }
                }
                Item { implicitWidth: 24 }
                Icon {
                    name: "visibility"
                    color: AppTheme.grey
                    label: "Vues"
                }
                ThemedText {
                    objectName: "viewsCount"
                    leftPadding: 6
                    color: AppTheme.grey
                    text: controller.viewsCount
                }
            }

            ThemedText {
                objectName: "movieTitle"
                Layout.fillWidth: true
                textStyle: AppTheme.headlineLarge
                text: screen.routeData.title
                Accessible.role: Accessible.Heading
            }

            Flow {
                objectName: "tags"
                Layout.fillWidth: true
                spacing: 8
                Tag { text: screen.routeData.type }
                Tag { text: screen.routeData.categorie }
                Tag {
                    readonly property string season: screen.routeData.saison
                    text: season.length > 0 && season !== "0" ? "Saison " + season : ""
                }
                Tag {
                    readonly property string number: screen.routeData.episode
                    text: number.length > 0 && number !== "0" ? "Ép. " + number : ""
                }
            }

            ThemedText {
                objectName: "author"
                Layout.fillWidth: true
                textStyle: AppTheme.bodyMedium
                font.italic: true
                text: screen.routeData.auteur
            }

            ThemedText {
                objectName: "synopsis"
                Layout.fillWidth: true
                textStyle: AppTheme.bodyLarge
                text: screen.routeData.synopsis
            }

            Item { implicitHeight: 80 }
        }
    }

    ConfirmDialog {
        id: refusal
        objectName: "refusalDialog"

        property int action: MovieDetailsController.SignIn

        onConfirmed: controller.runDialogAction(action)
    }

    ConfirmDialog {
        id: deleteConfirmation
        objectName: "deleteDialog"
        title: "Supprimer le téléchargement"
        message: "Supprimer la copie locale de ce film ?"
        confirmText: "Supprimer"
        destructive: true
        onConfirmed: controller.deleteDownload()
    }
}
