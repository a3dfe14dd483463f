import QtQuick
import QtQuick.Controls
import Zelvano

// The first tab: the brand bar, the featured carousel and the rows "Reprendre", "En streaming",
// "En location" and "Essai gratuit". HomeController decides; this file and its parts
// (HomeTopBar, FeaturedCarousel, ResumeSection, RowSection) lay out and forward gestures.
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

        // Tab moves through the page under the brand bar.
        FocusReveal {
            flickable: page
            topInset: topBar.height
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
                ResumeSection {
                    objectName: "resumeSection"
                    row: body.controller.resumeRow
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

        HomeTopBar {
            id: topBar

            property real offset: 0

            controller: body.controller
            y: offset
            width: parent.width
        }
    }
}
