import QtQuick
import Zelvano

// The poster grid of the catalogue screens: columns and heights by the window's width (the
// controller's grid layout), cells 10 pixels apart, delegates recycled as it scrolls. Tab
// reaches the grid as one stop; the arrow keys move through the cards and Enter opens one.
GridView {
    id: grid

    required property gridLayout layout
    readonly property int spacing: 10

    // A card was chosen.
    signal opened(int index)

    leftMargin: 12
    rightMargin: 12 - spacing
    topMargin: 12
    bottomMargin: 12
    cellWidth: Math.floor((width - leftMargin - rightMargin) / layout.columns)
    cellHeight: layout.cellHeight + spacing
    reuseItems: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    // Always draggable, even when short or empty, so that it can be pulled.
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    Accessible.role: Accessible.List
    // The arrows start from the first card when none is current yet (a new list has none).
    onActiveFocusChanged: {
        if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = 0
    }

    delegate: MovieCard {
        required property int index

        objectName: "posterCard"
        width: grid.cellWidth - grid.spacing
        height: grid.layout.cellHeight
        posterHeight: grid.layout.posterHeight
        focusPolicy: Qt.ClickFocus
        focusShown: GridView.isCurrentItem && grid.activeFocus
        onClicked: grid.opened(index)
    }
}
