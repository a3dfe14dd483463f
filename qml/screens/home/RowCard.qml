import QtQuick
import Zelvano

// A poster card of a home row, brought into view when the keyboard reaches it.
MovieCard {
    required property int index

    cardWidth: 120
    posterHeight: 180
    onActiveFocusChanged: {
        if (activeFocus)
            ListView.view.positionViewAtIndex(index, ListView.Contain)
    }
}
