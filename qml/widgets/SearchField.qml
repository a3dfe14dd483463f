import QtQuick
import QtQuick.Controls
import Zelvano

// The catalogue screens' search field: hint "Rechercher...", a grey magnifier at its left and,
// while it is not empty, a grey cross at its right that clears it. Escape clears it too. The
// text is taken as typed, never trimmed.
FocusScope {
    id: root

    property alias text: input.text

    implicitWidth: 280
    implicitHeight: 48
    objectName: "searchField"

    function clear() {
        input.clear()
        input.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.fieldRadius
        color: AppTheme.field
        border.width: input.activeFocus ? 1 : 0
        border.color: AppTheme.primary
    }

    Icon {
        id: magnifier
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        color: AppTheme.grey
    }

    TextField {
        id: input
        objectName: "searchInput"
        x: magnifier.x + magnifier.width + 12
        width: (clearButton.visible ? clearButton.x : root.width - 12) - x
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        padding: 0
        topPadding: 0
        bottomPadding: 0
        background: null
        color: AppTheme.onDark
        font.pixelSize: 16
        placeholderText: "Rechercher..."
        placeholderTextColor: AppTheme.grey
        Accessible.name: placeholderText
        Keys.onEscapePressed: event => {
            event.accepted = input.text.length > 0
            if (event.accepted)
                root.clear()
        }
    }

    IconButton {
        id: clearButton
        objectName: "clearSearchButton"
        x: root.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length > 0
        iconName: "close"
        iconColor: AppTheme.grey
        label: qsTr("Effacer la recherche")
        onClicked: root.clear()
    }
}
