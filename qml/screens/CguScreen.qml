import QtQuick
import Zelvano

// The terms of use, the service's own web page, loaded each time the screen opens.
ScreenPage {
    property var routeData

    title: terms.strayHost.length > 0 ? "Conditions d'utilisation — " + terms.strayHost
                                      : "Conditions d'utilisation"

    SecureWebView {
        id: terms
        objectName: "termsView"
        anchors.fill: parent
        url: ApiConstants.termsPageUrl
        site: ApiConstants.termsPageUrl
    }
}
