import QtQuick
import QtQuick.Layouts
import Zelvano

// "Total à payer" and the amount, rounded to the franc, in gold.
Rectangle {
    id: panel

    property real amount

    Layout.fillWidth: true
    implicitHeight: 64
    radius: AppTheme.cardRadius
    color: AppTheme.field

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        ThemedText {
            Layout.fillWidth: true
            wrapMode: Text.NoWrap
            text: "Total à payer"
        }
        ThemedText {
            objectName: "totalAmount"
            wrapMode: Text.NoWrap
            color: AppTheme.secondary
            font.pixelSize: 20
            font.weight: Font.Bold
            text: MoneyFormat.fcfa(panel.amount)
        }
    }
}
