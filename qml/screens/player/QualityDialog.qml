import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// "Qualité de lecture": one radio entry per quality, the current one marked, with the data an
// hour of it uses beside it; choosing one closes the dialog.
Dialog {
    id: dialog

    property var choices: []
    // One text per choice, empty where there is nothing to say.
    property var usage: []
    property string current
    // How the "Auto" entry reads: the variant it plays, once it has chosen one ("Auto · 360p").
    property string autoLabel: "Auto"
    signal chosen(string label)

    objectName: "qualityDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on the current quality: Escape closes it, Tab moves between the
    // qualities, Enter chooses.
    focus: true
    width: 300
    title: "Qualité de lecture"
    Material.theme: Material.Dark
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onDark
    Material.accent: AppTheme.primary

    Overlay.modal: Rectangle {
        color: AppTheme.scrim
    }

    header: Label {
        textFormat: Text.PlainText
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
                id: choice
                required property string modelData
                required property int index
                readonly property string hourly: dialog.usage[index] ?? ""
                objectName: "qualityChoice_" + modelData
                width: parent.width
                text: modelData === "Auto" ? dialog.autoLabel : modelData
                checked: modelData === dialog.current
                focus: checked
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.name: hourly === "" ? text : text + ", " + hourly
                Accessible.onPressAction: clicked()
                onClicked: {
                    dialog.close()
                    dialog.chosen(modelData)
                }

                Label {
                    objectName: "qualityUsage_" + choice.modelData
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: choice.hourly !== ""
                    text: choice.hourly
                    color: AppTheme.grey
                    font.pixelSize: AppTheme.bodyMedium.size
                    Accessible.ignored: true
                }
            }
        }
    }
}
