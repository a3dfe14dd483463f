import QtQuick
import QtQuick.Controls
import Zelvano

// A round button showing one icon; `label` names it for screen readers and the tooltip.
ToolButton {
    id: control

    property string iconName
    property string label
    property color iconColor: AppTheme.onDark

    Accessible.name: label
    Accessible.onPressAction: clicked()
    ToolTip.visible: hovered && visible && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.enabled ? control.iconColor : AppTheme.grey
        }
    }
}
