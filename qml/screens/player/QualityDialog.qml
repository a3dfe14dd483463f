import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// "Qualité de lecture": one radio entry per quality, the current one marked; choosing one
// closes the dialog.
Dialog {
    id: dialog

    property var choices: []
    property string current
    signal chosen(string label)

    objectName: "qualityDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 300
    title: "Qualité de lecture"
    Material.theme: Material.Dark
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onDark
    Material.accent: AppTheme.primary

    header: Label {
        text: dialog.title
        color: AppTheme.onDark
        font.pixelSize: AppTheme.titleLarge.size
        font.weight: AppTheme.titleLarge.weight
        padding: 24
        bottomPadding: 8
    }

    contentItem: Column {
        Repeater {
            model: dialog.choices
            RadioButton {
                required property string modelData
                objectName: "qualityChoice_" + modelData
                width: parent.width
                text: modelData
                checked: modelData === dialog.current
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: {
                    dialog.close()
                    dialog.chosen(modelData)
                }
            }
        }
    }
}
