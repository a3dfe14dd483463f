import QtQuick
import QtQuick.Layouts
import Zelvano

// The application, its version and what it is for.
ScreenPage {
    property var routeData

    title: "À propos"

    ScrollColumn {
        anchors.fill: parent
        maxContentWidth: 640
        spacing: 16

        ThemedText {
            Layout.alignment: Qt.AlignHCenter
            text: "ZELVANO"
            color: AppTheme.primary
            font.pixelSize: 40
            font.weight: Font.Bold
            font.letterSpacing: 4
            wrapMode: Text.NoWrap
        }
        ThemedText {
            Layout.alignment: Qt.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "Version 1.0.0"
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.preferredHeight: 1
            color: AppTheme.field
        }
        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyLarge
            color: AppTheme.grey
            lineHeight: 1.6
            text: "ZELVANO est une plateforme de streaming dédiée au cinéma africain et mondial. Profitez de films, séries et événements cinématographiques où que vous soyez."
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.preferredHeight: 1
            color: AppTheme.field
        }
        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "© ZELVANO. Tous droits réservés."
        }
    }
}
