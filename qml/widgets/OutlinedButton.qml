import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// The theme's outlined button: white text, 1-pixel grey border, radius 8; optionally an icon
// before the text and another colour for text, icon and border (a destructive action).
Button {
    id: control

    property string iconName
    property color tint: AppTheme.onDark
    property color borderColor: AppTheme.grey

    flat: true
    Material.foreground: tint
    leftPadding: AppTheme.buttonPaddingH
    rightPadding: AppTheme.buttonPaddingH
    topPadding: AppTheme.buttonPaddingV
    bottomPadding: AppTheme.buttonPaddingV
    font.pixelSize: AppTheme.labelLarge.size
    font.weight: AppTheme.labelLarge.weight
    font.capitalization: Font.MixedCase
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: ButtonLabel {
        iconName: control.iconName
        text: control.text
        font: control.font
        color: control.tint
    }

    background: Rectangle {
        implicitHeight: 48
        radius: AppTheme.buttonRadius
        color: control.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? AppTheme.onDark : control.borderColor
    }
}
