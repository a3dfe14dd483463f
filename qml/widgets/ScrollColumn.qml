import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// A screen's content as one scrollable column with margins. `maxContentWidth` keeps a form
// readable in a wide window; the column is centred in the space left. A control that takes the
// keyboard focus (Tab) is scrolled into view.
Flickable {
    id: root

    default property alias content: column.data
    property real margins: 24
    property real maxContentWidth: Number.POSITIVE_INFINITY
    property alias spacing: column.spacing

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margins
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    function revealFocused() {
        const item = root.Window.activeFocusItem
        let inside = item
        while (inside && inside !== root.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(root.contentItem, 0, 0).y
        const bottom = top + item.height
        if (top < root.contentY)
            root.contentY = Math.max(0, top - root.margins)
        else if (bottom > root.contentY + root.height)
            root.contentY = Math.min(root.contentHeight - root.height, bottom - root.height + root.margins)
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.revealFocused()
        }
    }

    ColumnLayout {
        id: column
        width: Math.min(root.width - 2 * root.margins, root.maxContentWidth)
        x: (root.width - width) / 2
        y: root.margins
        spacing: 0
    }
}
