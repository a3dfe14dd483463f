import QtQuick
import Zelvano

// The strip of poster cards under a home row's title: it scrolls sideways, with Shift and the
// vertical wheel too (the plain wheel scrolls the page). Its cards are `RowCard`s.
ListView {
    id: cards

    objectName: "movieRow"
    height: 250
    orientation: ListView.Horizontal
    leftMargin: 16
    rightMargin: 16
    spacing: 12
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List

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
