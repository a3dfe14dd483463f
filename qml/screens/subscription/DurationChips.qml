pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// The subscription lengths offered, 1, 3, 6 and 12 months, evenly spaced; the chosen one red.
RowLayout {
    id: chips

    property int months: 1

    Layout.fillWidth: true
    spacing: 8

    Repeater {
        model: [1, 3, 6, 12]
        delegate: AbstractButton {
            id: chip

            required property int modelData
            readonly property bool selected: chips.months === modelData

            objectName: "months" + modelData
            // Equal shares of the row, whatever each label's width.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            text: modelData + " mois"
            Accessible.role: Accessible.RadioButton
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: selected
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: chips.months = modelData

            background: Rectangle {
                radius: AppTheme.buttonRadius
                color: chip.selected ? AppTheme.primary : AppTheme.field
                border.width: chip.visualFocus ? 2 : 0
                border.color: AppTheme.onDark
            }
            contentItem: ThemedText {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                font.pixelSize: 14
                font.weight: chip.selected ? Font.Bold : Font.Normal
                color: chip.selected ? AppTheme.onDark : AppTheme.grey
                text: chip.text
                Accessible.ignored: true
            }
        }
    }
}
