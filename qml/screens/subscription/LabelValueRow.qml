import QtQuick
import QtQuick.Layouts
import Zelvano

// One label (grey) and its value (white unless told) on a line of a subscription card.
RowLayout {
    required property string label
    required property string value
    property color valueColor: AppTheme.onDark

    Layout.fillWidth: true
    spacing: 12
    ThemedText {
        textStyle: AppTheme.bodyMedium
        font.pixelSize: 13
        wrapMode: Text.NoWrap
        text: parent.label
    }
    ThemedText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 13
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        color: parent.valueColor
        text: parent.value
    }
}
