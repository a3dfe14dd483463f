pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvano

// A filled text field of the theme: floating label, grey leading icon, an optional show/hide
// button for a hidden text, and the message of the last check under it.
FocusScope {
    id: root

    property string label
    property string iconName
    // The message of the last check; empty when the text passed.
    property string errorText
    // A hidden text gets the show/hide button; `textHidden` says whether it is hidden now.
    property bool hideable: false
    property bool textHidden: false
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints

    // Enter in the field.
    signal accepted
    // The show/hide button was pressed.
    signal toggleHidden

    readonly property bool floated: input.activeFocus || input.text.length > 0

    implicitWidth: 280
    implicitHeight: box.height + (errorLine.visible ? errorLine.implicitHeight + 6 : 0)

    Rectangle {
        id: box
        width: parent.width
        height: 56
        radius: AppTheme.fieldRadius
        color: AppTheme.field
        border.width: input.activeFocus && root.errorText.length === 0 ? 1 : 0
        border.color: AppTheme.primary
        // Qt leaves out the name and description of a field that hides its text when it speaks
        // AT-SPI, so screen readers would say "password text" alone: such a field sits in a group
        // named by its label, which readers announce as the focus enters it.
        Accessible.role: Accessible.Grouping
        Accessible.name: root.label
        Accessible.ignored: !root.hideable

        Icon {
            id: leadingIcon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            color: AppTheme.grey
        }

        Text {
            id: floatingLabel
            textFormat: Text.PlainText
            x: input.x
            y: root.floated ? 8 : (box.height - height) / 2
            width: input.width
            text: root.label
            color: AppTheme.grey
            font.pixelSize: root.floated ? 12 : 16
            elide: Text.ElideRight
            // The field itself carries the label for screen readers.
            Accessible.ignored: true
            Behavior on y { NumberAnimation { duration: 120 } }
        }

        TextField {
            id: input
            objectName: root.objectName + "Input"
            x: leadingIcon.x + leadingIcon.width + 12
            y: 24
            width: (toggle.visible ? toggle.x : box.width - 12) - x
            height: 26
            focus: true
            padding: 0
            topPadding: 0
            bottomPadding: 0
            background: null
            color: AppTheme.onDark
            font.pixelSize: 16
            echoMode: root.hideable && root.textHidden ? TextInput.Password : TextInput.Normal
            Accessible.name: root.label
            // Qt gives no name at all to a field that hides its text (readers must not echo it):
            // such a field is described by its label, then the message of its check.
            Accessible.description: root.hideable
                ? [root.label, root.errorText].filter(text => text.length > 0).join(" : ")
                : root.errorText
            Accessible.passwordEdit: echoMode === TextInput.Password
            onAccepted: root.accepted()
        }

        IconButton {
            id: toggle
            objectName: root.objectName + "Toggle"
            x: box.width - width - 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hideable
            iconName: root.textHidden ? "visibility_off" : "visibility"
            iconColor: AppTheme.grey
            label: root.textHidden ? qsTr("Afficher le mot de passe") : qsTr("Masquer le mot de passe")
            onClicked: root.toggleHidden()
        }
    }

    ThemedText {
        id: errorLine
        objectName: root.objectName + "Error"
        anchors.top: box.bottom
        anchors.topMargin: 6
        x: 12
        width: parent.width - 24
        visible: root.errorText.length > 0
        text: root.errorText
        color: AppTheme.schemeError
        font.pixelSize: 12
    }
}
