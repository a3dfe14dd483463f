import QtQuick
import QtQuick.Controls
import Zelvano

// The row "Reprendre": the films left part-way, the latest first, each with a thin red bar of how
// far it was watched. A card's context menu (right click, the Menu key or Shift+F10) takes the
// film out of the list.
Column {
    id: section

    required property ResumeRow row

    width: parent ? parent.width : 0
    visible: row.shown

    SectionTitle {
        width: section.width
        title: section.row.title
        seeAllShown: false
    }

    CardRow {
        id: cards

        width: section.width
        model: section.row
        Accessible.name: section.row.title

        delegate: RowCard {
            id: card

            required property real watched
            required property string cardName

            progress: watched
            Accessible.name: cardName
            onClicked: section.row.open(index)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu
                        || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                    menu.openFor(card, card.width / 2, card.posterHeight / 2)
                    event.accepted = true
                }
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => menu.openFor(card, eventPoint.position.x, eventPoint.position.y)
            }
        }
    }

    // One menu for the row: a card leaves the row when its film is removed, the menu stays.
    Menu {
        id: menu

        property int entry: -1

        function openFor(card, x, y) {
            entry = card.index
            popup(card, x, y)
            currentIndex = 0
        }

        objectName: "resumeMenu"
        focus: true
        background: Rectangle {
            implicitWidth: 200
            color: AppTheme.surface
            radius: 4
        }

        MenuItem {
            objectName: "removeFromList"
            text: "Retirer de la liste"
            height: 48
            onTriggered: {
                const entry = menu.entry
                section.row.remove(entry)
                // The keyboard goes on to the card that took the removed one's place.
                Qt.callLater(() => {
                    const next = cards.itemAtIndex(Math.min(entry, cards.count - 1))
                    if (next)
                        next.forceActiveFocus()
                })
            }
        }
    }
}
