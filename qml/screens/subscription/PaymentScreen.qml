pragma ComponentBehavior: Bound
import QtQuick
import Zelvano

// The service's web payment page for a rental, a ticket or a subscription, inside the
// application. Paying happens in the page; the user leaves it with the back action.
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
            onClicked: page.view.reload()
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
    }
}
