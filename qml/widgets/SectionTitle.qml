import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvano

// The heading of a home row: its title, and "Voir tout" at the right.
Item {
    id: section

    property string title
    // A row with no page of its own has no "Voir tout".
    property bool seeAllShown: true
    signal seeAll()

    implicitHeight: row.implicitHeight + 20 + 10

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 20
        anchors.bottomMargin: 10

        ThemedText {
            Layout.fillWidth: true
            textStyle: AppTheme.titleLarge
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            text: section.title
            Accessible.role: Accessible.Heading
        }

        Button {
            objectName: "seeAllButton"
            visible: section.seeAllShown
            flat: true
            text: "Voir tout"
            Material.foreground: AppTheme.primary
            font.capitalization: Font.MixedCase
            Accessible.name: text + " : " + section.title
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: section.seeAll()
        }
    }
}
