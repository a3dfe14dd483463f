import QtQuick
import Zelvano

// One slide of the featured carousel: the film's poster fading into the page, its title, its
// type and a button that opens it.
Item {
    id: slide

    required property HomeController controller

    required property movie movie
    required property int index

    objectName: "carouselSlide"
    width: PathView.view.width
    height: PathView.view.height
    Accessible.role: Accessible.ListItem
    Accessible.name: movie.title

    NetworkImage {
        anchors.fill: parent
        source: ApiConstants.posterUrl(slide.movie.image)
        label: slide.movie.title
        decodeSize: slide.controller.slideDecodeSize(width, height, decodeScale)
        fallback: Rectangle {
            color: AppTheme.field
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: AppTheme.background }
        }
    }

    TapHandler {
        onTapped: slide.controller.openMovie(slide.movie)
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8

        ThemedText {
            width: parent.width
            textStyle: AppTheme.titleLarge
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: slide.movie.title
        }

        Rectangle {
            visible: slide.movie.type.length > 0
            width: typeText.implicitWidth + 12
            height: typeText.implicitHeight + 4
            radius: 4
            color: AppTheme.primary
            ThemedText {
                id: typeText
                anchors.centerIn: parent
                color: AppTheme.onDark
                font.pixelSize: 11
                wrapMode: Text.NoWrap
                text: slide.movie.type
            }
        }

        FilledButton {
            objectName: "watchButton"
            text: "Regarder"
            leftPadding: 12
            rightPadding: 14
            topPadding: 6
            bottomPadding: 6
            contentItem: Row {
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    name: "play_arrow"
                    color: AppTheme.onDark
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Regarder"
                    color: AppTheme.onDark
                    font.pixelSize: AppTheme.labelLarge.size
                    font.weight: AppTheme.labelLarge.weight
                    Accessible.ignored: true
                }
            }
            background: Rectangle {
                implicitHeight: 32
                radius: AppTheme.buttonRadius
                color: AppTheme.primary
                border.width: parent.visualFocus ? 2 : 0
                border.color: AppTheme.onDark
            }
            onClicked: slide.controller.openMovie(slide.movie)
        }
    }
}
