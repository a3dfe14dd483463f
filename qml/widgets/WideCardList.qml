import QtQuick
import Zelvano

// A vertical list of wide cards (the series tabs, the rentals), 12 pixels from the edges, with
// an optional subtitle role. Tab reaches it as one stop; the arrow keys move through the cards
// and Enter opens one.
ListView {
    id: list

    // A card was chosen.
    signal opened(int index)

    topMargin: 12
    bottomMargin: 12
    leftMargin: 12
    rightMargin: 12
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

    delegate: MovieCardWide {
        required property int index
        required property var model

        objectName: "wideCard"
        width: list.width - list.leftMargin - list.rightMargin
        subtitle: model.subtitle ?? ""
        focusPolicy: Qt.ClickFocus
        focusShown: ListView.isCurrentItem && list.activeFocus
        onClicked: list.opened(index)
    }
}
