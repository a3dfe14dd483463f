import QtQuick
import Zelvano

// A text in one of the theme's roles, named for screen readers. Plain text: what the service
// sends is shown as written, never read as markup.
Text {
    property QtObject textStyle: AppTheme.bodyLarge

    textFormat: Text.PlainText
    color: textStyle.color
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
