import QtQuick
import Zelvano

// A titled row of poster cards, shown only once its list holds entries.
Column {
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
