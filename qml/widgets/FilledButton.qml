import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// The theme's filled button: primary red (or `fill`), white text, radius 8; optionally an icon
// before the text.
Button {
    id: control

    property string iconName

    // Destructive confirmations fill with alert red.
    property color fill: AppTheme.primary

    highlighted: true
    Material.accent: fill
    Material.foreground: AppTheme.onDark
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

    // The text colour is set here, not left to the style: inside a dialog the style's colour
    // for highlighted buttons came out black on the red.
    contentItem: ButtonLabel {
        iconName: control.iconName
        text: control.text
        font: control.font
        color: control.enabled ? AppTheme.onDark : AppTheme.grey
    }

    background: Rectangle {
        implicitHeight: 48
        radius: AppTheme.buttonRadius
        color: control.enabled ? control.fill : AppTheme.field
        opacity: control.down ? 0.85 : 1
        border.width: control.visualFocus ? 2 : 0
        border.color: AppTheme.onDark
    }
}
