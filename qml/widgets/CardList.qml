import QtQuick
import Zelvano

// A vertical list of cards 12 pixels from the edges. Tab reaches it as one stop; the arrow keys
// move through the cards and Enter opens one (the card's own key handling). Always draggable,
// even when short or empty, so that it can be pulled.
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
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    Accessible.role: Accessible.List
    // The arrows start from the first card when none is current yet (a new list has none).
    onActiveFocusChanged: {
        if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = 0
    }
}
