import QtQuick
import Zelvano

// A text in one of the theme's roles, named for screen readers.
Text {
    property QtObject textStyle: AppTheme.bodyLarge

    color: textStyle.color
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
