pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// One plan to choose: its name (gold for PREMIUM), its monthly price and what it gives; a red
// border and a check when chosen. Tab reaches it; Space or Enter chooses it.
AbstractButton {
    id: card

    required property string plan
    required property real monthlyPrice
    // What the plan gives, fixed in the application.
    readonly property var features: plan === "PREMIUM"
        ? ["Films & Séries CLASSIQUE + PREMIUM", "Qualité Full HD", "4 écrans simultanés",
           "Téléchargements illimités"]
        : ["Films & Séries CLASSIQUE", "Qualité HD", "1 écran simultané"]
    property bool selected: false

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 40
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: plan + ", " + MoneyFormat.wholeFcfa(monthlyPrice) + " FCFA / mois"
    Accessible.description: features.join(", ")
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.surface
        border.width: 2
        border.color: card.selected ? AppTheme.primary
                                    : card.visualFocus ? AppTheme.grey : "transparent"
        Behavior on border.color {
            ColorAnimation { duration: 200 }
        }
    }

    contentItem: Item {
        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 20
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                ThemedText {
                    Layout.fillWidth: true
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: card.plan === "PREMIUM" ? AppTheme.secondary : AppTheme.onDark
                    text: card.plan
                }
                Icon {
                    objectName: "selectedMark"
                    // Kept in the row when not chosen, so that the name does not move.
                    opacity: card.selected ? 1 : 0
                    name: "check_circle"
                    color: AppTheme.primary
                }
            }
            ThemedText {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                textStyle: AppTheme.bodyMedium
                text: MoneyFormat.wholeFcfa(card.monthlyPrice) + " FCFA / mois"
            }
            Repeater {
                model: card.features
                delegate: Row {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        name: "check"
                        color: AppTheme.primary
                    }
                    ThemedText {
                        width: parent.width - 24
                        font.pixelSize: 13
                        text: parent.modelData
                    }
                }
            }
        }
    }
}
