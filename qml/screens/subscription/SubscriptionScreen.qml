pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// "Mon Abonnement": the current plan as the service names it, the ways to subscribe or move up to
// PREMIUM, and every subscription of the user with its days and amount, pulled to refresh.
// Signed out, an invitation to sign in. Follows the session as it changes.
ScreenPage {
    id: screen

    property var routeData
    readonly property authState session: AppContext.auth.state
    readonly property bool signedIn: session.isConnected && session.userId > 0
    readonly property AsyncProvider plan: signedIn
        ? AppContext.currentPlanProvider.get(session.userId) : null
    readonly property AsyncProvider history: signedIn
        ? AppContext.subscriptionHistoryProvider.get(session.userId) : null
    readonly property var historyList: history ? (history.value ?? []) : []

    objectName: "subscriptionScreen"
    title: signedIn ? "Mon Abonnement" : "Abonnement"
    focus: true

    onPlanChanged: {
        if (plan) {
            plan.watch()
            history.watch()
        }
    }
    Component.onCompleted: planChanged()

    // The current plan: loading, nothing (a fault), no plan, or the plan's name.
    component PlanStatusCard: Rectangle {
        id: card

        property AsyncProvider provider
        readonly property int status: provider
            ? SubscriptionFormat.planStatus(provider.hasValue, provider.hasError, provider.value)
            : SubscriptionFormat.Loading
        readonly property bool hasPlan: status === SubscriptionFormat.Plan

        objectName: "planStatusCard"
        Layout.fillWidth: true
        implicitHeight: 96
        visible: status !== SubscriptionFormat.Hidden
        radius: AppTheme.cardRadius
        color: hasPlan ? AppTheme.surface : AppTheme.field

        LoadingView {
            anchors.fill: parent
            visible: card.status === SubscriptionFormat.Loading
        }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 16
            visible: card.status !== SubscriptionFormat.Loading

            Icon {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                name: card.hasPlan ? "verified" : "block"
                color: card.hasPlan ? AppTheme.primary : AppTheme.grey
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                ThemedText {
                    objectName: "planTitle"
                    Layout.fillWidth: true
                    textStyle: AppTheme.titleLarge
                    text: card.hasPlan ? "Abonnement " + card.provider.value
                                       : "Aucun abonnement actif"
                }
                ThemedText {
                    Layout.fillWidth: true
                    visible: !card.hasPlan
                    textStyle: AppTheme.bodyMedium
                    text: "Abonnez-vous pour accéder à tout le catalogue"
                }
            }
        }
    }

    // One subscription of the history.
    component SubscriptionCard: Rectangle {
        id: entry

        required property subscriptionPlan modelData
        readonly property bool active: SubscriptionFormat.isActive(modelData)

        Layout.fillWidth: true
        implicitHeight: lines.implicitHeight + 32
        radius: AppTheme.cardRadius
        color: AppTheme.surface
        Accessible.role: Accessible.Grouping
        Accessible.name: "Abonnement " + modelData.formule + ", " + (active ? "Actif" : "Expiré")

        ColumnLayout {
            id: lines
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 12
                ThemedText {
                    Layout.fillWidth: true
                    font.weight: Font.Bold
                    text: "Abonnement " + entry.modelData.formule
                }
                Rectangle {
                    objectName: "statusChip"
                    implicitWidth: chipText.implicitWidth + 20
                    implicitHeight: chipText.implicitHeight + 8
                    radius: height / 2
                    color: entry.active ? AppTheme.primary : AppTheme.grey
                    ThemedText {
                        id: chipText
                        anchors.centerIn: parent
                        font.pixelSize: 12
                        wrapMode: Text.NoWrap
                        text: entry.active ? "Actif" : "Expiré"
                    }
                }
            }
            Repeater {
                model: SubscriptionFormat.cardLinesOf(entry.modelData)
                delegate: LabelValueRow {
                    required property infoLine modelData
                    label: modelData.label
                    value: modelData.value
                }
            }
        }
    }

    SignInPrompt {
        anchors.centerIn: parent
        visible: !screen.signedIn
    }

    ScrollColumn {
        id: page
        objectName: "subscriptionPage"
        anchors.fill: parent
        visible: screen.signedIn
        maxContentWidth: 720
        spacing: 16
        // Always draggable, however short, so that the page can be pulled.
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick

        PlanStatusCard {
            provider: screen.plan
        }
        FilledButton {
            objectName: "subscribeButton"
            Layout.fillWidth: true
            text: "S'abonner / Renouveler"
            onClicked: Router.open("/plan-selection")
        }
        OutlinedButton {
            objectName: "upgradeButton"
            Layout.fillWidth: true
            visible: screen.plan !== null && screen.plan.hasValue
                     && SubscriptionFormat.offersUpgrade(screen.plan.value)
            text: "Passer en PREMIUM"
            onClicked: Router.open("/upgrade")
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            textStyle: AppTheme.titleLarge
            text: "Historique des abonnements"
            Accessible.role: Accessible.Heading
        }
        LoadingView {
            objectName: "historyLoading"
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            visible: screen.history !== null && screen.history.loading
        }
        ErrorView {
            objectName: "historyError"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: screen.history !== null && screen.history.hasError
        }
        ThemedText {
            objectName: "historyEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: screen.history !== null && screen.history.hasValue
                     && screen.historyList.length === 0
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: "Aucun abonnement trouvé"
        }
        Repeater {
            objectName: "historyCards"
            model: screen.historyList
            delegate: SubscriptionCard {}
        }
    }

    PullToRefresh {
        objectName: "subscriptionPull"
        anchors.fill: parent
        visible: screen.signedIn
        flickable: page
        onRefresh: {
            AppContext.currentPlanProvider.invalidate(screen.session.userId)
            AppContext.subscriptionHistoryProvider.invalidate(screen.session.userId)
        }
    }
}
