import QtQuick
import Zelvano

// The terms of use, the service's own web page, loaded each time the screen opens.
ScreenPage {
    property var routeData

    title: "Conditions d'utilisation"

    SecureWebView {
        objectName: "termsView"
        anchors.fill: parent
        url: ApiConstants.termsPageUrl
    }
}
