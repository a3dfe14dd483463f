import QtQuick
import Zelvano

// A bold white title that stays legible on any picture: a soft black shadow of about 4 px
// is drawn from offset copies of the text behind it.
Item {
    id: root

    property string text
    property int pixelSize: AppTheme.titleLarge.size
    property int horizontalAlignment: Text.AlignHCenter

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    visible: text.length > 0

    Repeater {
        model: 12
        Text {
            required property int index

            textFormat: Text.PlainText
            x: 2 * Math.cos(index * Math.PI / 6)
            y: 2 * Math.sin(index * Math.PI / 6)
            width: root.width
            text: label.text
            font: label.font
            elide: label.elide
            horizontalAlignment: label.horizontalAlignment
            color: Qt.rgba(0, 0, 0, 0.25)
            Accessible.ignored: true
        }
    }

    Text {
        id: label
        textFormat: Text.PlainText
        width: root.width
        text: root.text
        color: AppTheme.onDark
        font.pixelSize: root.pixelSize
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: root.horizontalAlignment
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
