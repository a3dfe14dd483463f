pragma ComponentBehavior: Bound
import QtQuick
import QtWebEngine
import Zelvano

// The service's web payment page for a rental, a ticket or a subscription, inside the
// application. The page loads once the service has given the payment's intent; without it the
// shared error panel offers "Réessayer". Paying happens in the page, which stays on the payment
// site; when the site shows its success page, the application closes the page and says the
// payment went through. The user may also leave with the back action.
ScreenPage {
    id: screen

    required property var routeData

    objectName: "paymentScreen"
    title: page.strayHost.length > 0 ? "Paiement — " + page.strayHost : "Paiement"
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
        Component.onDestruction: payment.leave()
    }

    SecureWebView {
        id: page
        objectName: "paymentPage"
        anchors.fill: parent
        visible: !payment.failed
        url: payment.ready ? payment.url : ""
        site: ApiConstants.paymentPageUrl
    }

    ErrorView {
        objectName: "paymentIntentError"
        anchors.fill: parent
        visible: payment.failed
        retry: () => payment.retry()
    }

    Connections {
        target: page.view
        function onLoadingChanged(loadingInfo) {
            // The success page's address alone is not enough: the site may answer it with an
            // error (a payment it does not know).
            const refused = loadingInfo.errorDomain === WebEngineLoadingInfo.HttpStatusCodeDomain
                && loadingInfo.errorCode >= 400
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus && !refused
                    && payment.isSuccessPage(loadingInfo.url))
                payment.finish()
        }
    }
}
