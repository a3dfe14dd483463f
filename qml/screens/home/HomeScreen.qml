import QtQuick
import QtQuick.Controls
import Zelvano

// The first tab: the brand bar, the featured carousel and the rows "En streaming",
// "En location" and "Essai gratuit". HomeController decides; this file lays out and forwards
// gestures.
Item {
    id: screen

    objectName: "homeScreen"

    HomeController {
        id: homeController
    }

    LoadingView {
        objectName: "homeLoading"
        anchors.fill: parent
        visible: homeController.state === HomeController.Loading
    }

    ErrorView {
        objectName: "homeError"
        anchors.fill: parent
        visible: homeController.state === HomeController.Error
        retry: () => homeController.retry()
    }

    Loader {
        anchors.fill: parent
        active: homeController.state === HomeController.Data
        focus: true
        sourceComponent: HomeBody {
            controller: homeController
        }
    }

    // The page once the film list has arrived.
    component HomeBody: Item {
        id: body

        required property HomeController controller

        objectName: "homeBody"
        focus: true

        // Keeps the control that has the keyboard focus in view when Tab moves through the page.
        function revealFocus() {
            const item = Window.activeFocusItem
            let inside = false
            for (let it = item; it; it = it.parent) {
                if (it === page.contentItem) {
                    inside = true
                    break
                }
            }
            if (!inside)
                return
            const top = item.mapToItem(page.contentItem, 0, 0).y
            const visibleTop = page.contentY + topBar.height
            if (top < visibleTop)
                page.contentY = Math.max(0, top - topBar.height)
            else if (top + item.height > page.contentY + page.height)
                page.contentY = Math.min(page.contentHeight - page.height, top + item.height - page.height)
        }

        Connections {
            target: body.Window.window
            function onActiveFocusItemChanged() { body.revealFocus() }
        }

        Shortcut {
            sequences: [StandardKey.Refresh, "F5"]
            // Only while the page is the one shown.
            enabled: body.visible
            onActivated: body.controller.refresh()
        }

        Flickable {
            id: page

            property real lastContentY: 0

            objectName: "homePage"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height
            // Always draggable, even when the page is shorter than the window, so it can be pulled.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            clip: true

            onContentYChanged: {
                topBar.offset = body.controller.floatingBarOffset(topBar.offset, contentY - lastContentY,
                                                             contentY, topBar.height)
                lastContentY = contentY
            }

            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: page.width

                Item {
                    width: 1
                    height: topBar.height
                }
                FeaturedCarousel {
                    width: column.width
                    controller: body.controller
                    visible: body.controller.featured.count > 0
                }
                RowSection {
                    objectName: "streamingSection"
                    row: body.controller.streamingRow
                }
                RowSection {
                    objectName: "rentalSection"
                    row: body.controller.rentalRow
                }
                RowSection {
                    objectName: "freeSection"
                    row: body.controller.freeRow
                }
                Item {
                    width: 1
                    height: 80
                }
            }
        }

        PullToRefresh {
            anchors.fill: page
            anchors.topMargin: topBar.height
            flickable: page
            onRefresh: body.controller.refresh()
        }

        TopBar {
            id: topBar

            property real offset: 0

            controller: body.controller
            y: offset
            width: parent.width
        }
    }

    // The brand bar; it leaves with the page and comes back as soon as the page scrolls up.
    component TopBar: Rectangle {
        id: bar

        required property HomeController controller
        objectName: "homeTopBar"
        height: 56
        color: AppTheme.background

        ThemedText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "ZELVANO"
            color: AppTheme.primary
            font.pixelSize: 22
            font.weight: Font.Bold
            font.letterSpacing: 2
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.Heading
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            IconButton {
                objectName: "searchButton"
                iconName: "search"
                label: qsTr("Rechercher")
                onClicked: bar.controller.openSearch()
            }
            IconButton {
                objectName: "notificationsButton"
                iconName: "notifications"
                label: qsTr("Notifications")
                onClicked: bar.controller.openNotifications()
            }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                label: qsTr("Actualiser")
                onClicked: bar.controller.refresh()
            }
        }
    }

    // The first five films of the catalogue, one slide at a time, advancing every 5 seconds.
    component FeaturedCarousel: Item {
        id: carousel

        required property HomeController controller

        objectName: "featuredCarousel"
        height: 220
        clip: true

        function step(direction: int) {
            if (slides.count < 2 || slides.moving || advance.running)
                return
            advance.from = slides.offset
            advance.to = slides.offset - direction
            advance.start()
        }

        Connections {
            target: carousel.controller
            function onAdvanceRequested() { carousel.step(1) }
        }

        PathView {
            id: slides

            readonly property int laidOut: Math.min(count, 3)

            objectName: "carouselView"
            anchors.fill: parent
            model: carousel.controller.featured
            pathItemCount: laidOut
            snapMode: PathView.SnapOneItem
            highlightRangeMode: PathView.StrictlyEnforceRange
            preferredHighlightBegin: 0.5
            preferredHighlightEnd: 0.5
            interactive: count > 1
            dragMargin: height
            Accessible.role: Accessible.List
            Accessible.name: qsTr("À la une")

            // Slides side by side, the current one filling the view.
            path: Path {
                startX: slides.width / 2 - slides.laidOut * slides.width / 2
                startY: slides.height / 2
                PathLine {
                    x: slides.width / 2 + slides.laidOut * slides.width / 2
                    y: slides.height / 2
                }
            }

            delegate: Slide {
                controller: carousel.controller
            }

            // Any pointer held on the carousel, on a slide or dragging it, stops the advance.
            PointHandler {
                onActiveChanged: {
                    if (active) {
                        advance.complete()
                        carousel.controller.holdCarousel()
                    } else {
                        carousel.controller.releaseCarousel()
                    }
                }
            }

            // A horizontal wheel (or Shift with the wheel) turns the slides; a plain wheel
            // scrolls the page.
            WheelHandler {
                orientation: Qt.Horizontal
                target: null
                onWheel: event => carousel.step(event.angleDelta.x < 0 ? 1 : -1)
            }
            WheelHandler {
                orientation: Qt.Vertical
                acceptedModifiers: Qt.ShiftModifier
                target: null
                onWheel: event => carousel.step(event.angleDelta.y < 0 ? 1 : -1)
            }
        }

        NumberAnimation {
            id: advance

            target: slides
            property: "offset"
            duration: 800
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        }
    }

    component Slide: Item {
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
            decodeSize: slide.controller.slideDecodeSize(width, height)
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

    // A titled row of poster cards, shown only once its list holds entries.
    component RowSection: Column {
        id: section

        required property HomeRow row

        width: parent ? parent.width : 0
        visible: row.shown

        SectionTitle {
            width: section.width
            title: section.row.title
            onSeeAll: section.row.seeAll()
        }

        ListView {
            id: cards

            objectName: "movieRow"
            width: section.width
            height: 250
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            spacing: 12
            model: section.row
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: section.row.title

            delegate: MovieCard {
                required property int index

                cardWidth: 120
                posterHeight: 180
                onClicked: section.row.open(index)
                onActiveFocusChanged: {
                    if (activeFocus)
                        ListView.view.positionViewAtIndex(index, ListView.Contain)
                }
            }

            // Shift with the vertical wheel scrolls the row; the plain wheel scrolls the page.
            WheelHandler {
                orientation: Qt.Vertical
                acceptedModifiers: Qt.ShiftModifier
                target: null
                onWheel: event => {
                    const end = Math.max(cards.originX - cards.leftMargin,
                                         cards.originX + cards.contentWidth + cards.rightMargin - cards.width)
                    cards.contentX = Math.max(cards.originX - cards.leftMargin,
                                              Math.min(end, cards.contentX - event.angleDelta.y))
                }
            }
        }
    }
}
