import QtQuick
import QtQuick.Controls
import Zelvano

// A button that is only its text, in the given colour.
Button {
    id: control

    property color textColor: AppTheme.primary

    flat: true
    font.pixelSize: AppTheme.labelLarge.size
    font.weight: AppTheme.labelLarge.weight
    font.capitalization: Font.MixedCase
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
