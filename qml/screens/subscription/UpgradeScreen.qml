pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvano

// "Passer en PREMIUM": PREMIUM from today for a length to choose, the unused days of the running
// CLASSIQUE subscription credited, then the payment page. The history is asked again when the page
// opens: the credit counts the days left today. Without a running CLASSIQUE subscription, the page
// says so and leads to plan selection.
ScreenPage {
    id: screen

    property var routeData
    property int months: 1
    readonly property authState session: AppContext.auth.state
    readonly property bool signedIn: session.isConnected && session.userId > 0
    readonly property AsyncProvider history: signedIn
        ? AppContext.subscriptionHistoryProvider.get(session.userId) : null
    readonly property AsyncProvider amounts: AppContext.amountsProvider
    readonly property bool ready: history !== null && history.hasValue && amounts.hasValue
    readonly property upgradeOffer offer: SubscriptionFormat.upgradeOfferFor(
        ready ? history.value : [], amounts.value, months)
    readonly property subscriptionPlan running: offer.subscription

    objectName: "upgradeScreen"
    title: "Passer en PREMIUM"
    focus: true

    onHistoryChanged: {
        if (!history)
            return
        if (history.hasValue)
            history.invalidate()
        else
            history.watch()
        amounts.watch()
    }
    Component.onCompleted: historyChanged()

    SignInPrompt {
        anchors.centerIn: parent
        visible: !screen.signedIn
    }

    LoadingView {
        anchors.fill: parent
        visible: screen.signedIn && !screen.ready && !screen.history.hasError
                 && !screen.amounts.hasError
    }
    ErrorView {
        objectName: "upgradeError"
        anchors.fill: parent
        visible: screen.signedIn && (screen.history.hasError || screen.amounts.hasError)
    }

    Column {
        objectName: "noUpgrade"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: screen.ready && !screen.offer.available
        spacing: 16

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            name: "block"
            color: AppTheme.grey
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Aucun abonnement CLASSIQUE en cours"
        }
        ThemedText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "Le passage en PREMIUM se fait depuis un abonnement CLASSIQUE qui a encore des jours à courir."
        }
        FilledButton {
            objectName: "subscribeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "S'abonner / Renouveler"
            onClicked: Router.open("/plan-selection")
        }
    }

    ScrollColumn {
        objectName: "upgradePage"
        anchors.fill: parent
        visible: screen.ready && screen.offer.available
        maxContentWidth: 640
        spacing: 12

        Rectangle {
            objectName: "currentPlanCard"
            Layout.fillWidth: true
            implicitHeight: current.implicitHeight + 32
            radius: AppTheme.cardRadius
            color: AppTheme.field

            ColumnLayout {
                id: current
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                ThemedText {
                    Layout.fillWidth: true
                    font.weight: Font.Bold
                    text: "Abonnement " + screen.running.formule
                }
                LabelValueRow {
                    label: "Restant"
                    value: screen.running.restant + " jours"
                }
                LabelValueRow {
                    objectName: "creditLine"
                    label: "Crédit des jours restants"
                    value: "− " + MoneyFormat.fcfa(screen.offer.credit)
                    valueColor: AppTheme.success
                }
            }
        }
        PlanCard {
            plan: "PREMIUM"
            monthlyPrice: screen.ready ? screen.amounts.value.premium : 0
            selected: true
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.topMargin: 12
            textStyle: AppTheme.titleLarge
            text: "Durée"
            Accessible.role: Accessible.Heading
        }
        DurationChips {
            months: screen.months
            onMonthsChanged: screen.months = months
        }
        TotalPanel {
            Layout.topMargin: 12
            amount: screen.offer.amount
        }
        ThemedText {
            Layout.fillWidth: true
            textStyle: AppTheme.bodyMedium
            font.pixelSize: 13
            text: "PREMIUM dès aujourd'hui pour " + screen.months + " mois, les "
                  + screen.running.restant + " jours restants de votre abonnement CLASSIQUE déduits."
        }
        FilledButton {
            objectName: "payButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            enabled: !screen.history.fetching
            text: "Procéder au paiement"
            onClicked: Router.open("/payment", screen.offer.payment)
        }
    }
}
