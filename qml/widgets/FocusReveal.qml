import QtQuick

// Keeps the control that takes the keyboard focus (Tab) in view inside a Flickable. A control
// above what shows, or under `topInset` (a bar laid over the top of the content), is brought down
// below that edge; one past the bottom is brought up to it; `margin` more room either way.
QtObject {
    id: reveal

    required property Flickable flickable
    property real topInset: 0
    property real margin: 0

    function show(item: Item) {
        const view = reveal.flickable
        let inside = item
        while (inside && inside !== view.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y
        const bottom = top + item.height
        if (top < view.contentY + reveal.topInset)
            view.contentY = Math.max(0, top - reveal.topInset - reveal.margin)
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(view.contentHeight - view.height,
                                     bottom - view.height + reveal.margin)
    }

    // A Connections declared as the type's own root would run its handler outside this file.
    readonly property Connections focusChanges: Connections {
        target: reveal.flickable.Window.window
        function onActiveFocusItemChanged() {
            reveal.show(reveal.flickable.Window.activeFocusItem)
        }
    }
}
