pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvano

// "Choisir un abonnement": a plan, a length and the total, then the payment page (the sign-in
// page when signed out, this page staying underneath with its choices).
ScreenPage {
    id: screen

    property var routeData
    property string plan: "CLASSIQUE"
    property int months: 1
    readonly property AsyncProvider amounts: AppContext.amountsProvider
    readonly property var payment: amounts.hasValue
        ? SubscriptionFormat.subscriptionPayment(plan, months, amounts.value) : ({})

    objectName: "planSelectionScreen"
    title: "Choisir un abonnement"
    focus: true

    Component.onCompleted: amounts.watch()

    component Heading: ThemedText {
        Layout.fillWidth: true
        textStyle: AppTheme.titleLarge
        Accessible.role: Accessible.Heading
    }

    LoadingView {
        anchors.fill: parent
        visible: !screen.amounts.hasValue && !screen.amounts.hasError
    }
    ErrorView {
        objectName: "amountsError"
        anchors.fill: parent
        visible: screen.amounts.hasError
    }

    ScrollColumn {
        objectName: "planPage"
        anchors.fill: parent
        visible: screen.amounts.hasValue
        maxContentWidth: 640
        spacing: 12

        Heading {
            text: "Choisissez votre formule"
        }
        PlanCard {
            objectName: "planCLASSIQUE"
            plan: "CLASSIQUE"
            monthlyPrice: screen.amounts.hasValue ? screen.amounts.value.classique : 0
            selected: screen.plan === plan
            onClicked: screen.plan = plan
        }
        PlanCard {
            objectName: "planPREMIUM"
            plan: "PREMIUM"
            monthlyPrice: screen.amounts.hasValue ? screen.amounts.value.premium : 0
            selected: screen.plan === plan
            onClicked: screen.plan = plan
        }
        Heading {
            Layout.topMargin: 12
            text: "Durée"
        }
        DurationChips {
            months: screen.months
            onMonthsChanged: screen.months = months
        }
        TotalPanel {
            Layout.topMargin: 12
            amount: screen.payment.amount ?? 0
        }
        FilledButton {
            objectName: "payButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "Procéder au paiement"
            onClicked: {
                if (AppContext.auth.state.isConnected)
                    Router.open("/payment", screen.payment)
                else
                    Router.open("/login")
            }
        }
    }
}
