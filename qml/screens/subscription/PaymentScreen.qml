pragma ComponentBehavior: Bound
import QtQuick
import QtWebEngine
import Zelvano

// The service's web payment page for a rental, a ticket or a subscription, inside the
// application. Paying happens in the page, which stays on the payment site; when the site shows
// its success page, the application closes the page and says the payment went through. The user
// may also leave with the back action.
ScreenPage {
    id: screen

    required property var routeData

    objectName: "paymentScreen"
    title: "Paiement"
    focus: true
    actions: [
        IconButton {
            objectName: "refreshAction"
            iconName: "refresh"
            label: "Actualiser"
            onClicked: page.reload()
        }
    ]

    PaymentController {
        id: payment
        payment: screen.routeData
    }

    SecureWebView {
        id: page
        objectName: "paymentPage"
        anchors.fill: parent
        url: payment.url
        staysOn: address => payment.isPaymentSite(address)
    }

    Connections {
        target: page.view
        function onLoadingChanged(loadingInfo) {
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus
                    && payment.isSuccessPage(loadingInfo.url))
                payment.finish()
        }
    }
}
