import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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

    FocusReveal {
        flickable: root
        margin: root.margins
    }

    ColumnLayout {
        id: column
        width: Math.min(root.width - 2 * root.margins, root.maxContentWidth)
        x: (root.width - width) / 2
        y: root.margins
        spacing: 0
    }
}
