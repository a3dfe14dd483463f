pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtWebEngine
import Zelvano

// A web page of the service shown inside the application. The page runs in a private profile
// that keeps nothing on disk (no cache, cookies or storage files), may not read local files,
// may only go to web addresses, and is refused when its certificate is not valid. A page kept to
// its site (`site`) opens the addresses of other sites in the system's browser, but only when the
// user has just pressed in the page: a page's script alone can open nothing there. Script dialogs
// (alert, confirm, prompt) and HTTP sign-in dialogs are refused. A thin bar shows the loading; a
// page that cannot be loaded gives the shared error panel with "Réessayer".
Item {
    id: root

    // Chromium keeps the keys typed into the page, the ones it does not use included: Escape goes
    // back from the page as it does from every screen.
    Shortcut {
        sequence: "Escape"
        enabled: view.activeFocus
        onActivated: Router.back()
    }

    // The page to show.
    property url url
    // The text of the error panel.
    property string errorMessage: "Erreur de chargement"
    // An address of the site the page is kept to; empty: any web address opens here.
    property url site
    // The host of the page shown when it is not on its site (it never should be: shown so that
    // a look-alike cannot hide); empty otherwise.
    readonly property string strayHost: isElsewhere(view.url) ? WebOrigin.host(view.url) : ""

    readonly property bool loading: view.loading
    readonly property real progress: view.loadProgress / 100
    readonly property bool failed: internal.failedUrl.toString().length > 0
    // The view itself, for screens that follow the addresses the page goes to.
    readonly property WebEngineView view: view

    // A navigation to something other than a web address was refused (a local file, another
    // application's scheme).
    signal navigationRefused(url url)

    // The page again: the one that failed, or else the one shown.
    function reload() {
        if (failed)
            retry()
        else
            view.reload()
    }

    // Loads the page again after a failure.
    function retry() {
        const again = internal.failedUrl
        internal.failedUrl = ""
        if (view.url.toString() === again.toString())
            view.reload()
        else
            view.url = again
    }

    function isWebAddress(address: url): bool {
        const scheme = address.toString().split(":")[0].toLowerCase()
        return scheme === "https" || scheme === "http"
    }

    // Whether the user pressed or released in the page within the last second: a navigation that
    // follows comes from a click, not from the page's script on its own.
    function justPressed(): bool {
        return Date.now() - internal.lastPress < 1000
    }

    // Another site's address, for the system's browser.
    function isElsewhere(address: url): bool {
        return root.site.toString().length > 0 && address.toString().length > 0
            && !WebOrigin.same(root.site, address)
    }

    QtObject {
        id: internal

        // The page that could not be loaded; empty while none failed.
        property url failedUrl
        // Chromium's net::ERR_ABORTED: the load was stopped on purpose (a refused navigation).
        readonly property int abortedLoad: -3
        // When the user last pressed or released in the page (ms since the epoch).
        property real lastPress: 0
    }

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: download => download.cancel()
    }

    WebEngineView {
        id: view
        objectName: "webView"
        anchors.fill: parent
        profile: privateProfile
        url: root.url
        visible: !root.failed
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.javascriptCanOpenWindows: false
        settings.pluginsEnabled: false
        Accessible.name: title

        onCertificateError: error => error.rejectCertificate()
        onFeaturePermissionRequested: (securityOrigin, feature) => grantFeaturePermission(securityOrigin, feature, false)
        // A link or script asking for another window opens its page here instead.
        onNewWindowRequested: request => {
            if (!root.isWebAddress(request.requestedUrl))
                root.navigationRefused(request.requestedUrl)
            else if (root.isElsewhere(request.requestedUrl)) {
                if (request.userInitiated && root.justPressed())
                    Qt.openUrlExternally(request.requestedUrl)
            } else
                view.url = request.requestedUrl
        }
        onNavigationRequested: request => {
            if (!root.isWebAddress(request.url)) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
                root.navigationRefused(request.url)
            } else if (request.isMainFrame && root.isElsewhere(request.url)) {
                // Frames inside the page (a bank's card check) stay where they are.
                request.action = WebEngineNavigationRequest.IgnoreRequest
                if (root.justPressed())
                    Qt.openUrlExternally(request.url)
            }
        }
        onJavaScriptDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onAuthenticationDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onLoadingChanged: loadingInfo => {
            // A navigation refused above ends as an aborted load: the page shown stays.
            if (loadingInfo.status === WebEngineView.LoadFailedStatus
                    && loadingInfo.errorCode !== internal.abortedLoad)
                internal.failedUrl = loadingInfo.url
        }
        onRenderProcessTerminated: (terminationStatus, exitCode) => {
            if (terminationStatus !== WebEngineView.NormalTerminationStatus)
                internal.failedUrl = url
        }
    }

    // Sees every press and release on the page without taking them from it: above the page, so
    // that it sees them first, and only watching.
    Item {
        anchors.fill: view
        PointHandler {
            onActiveChanged: internal.lastPress = Date.now()
        }
    }

    ProgressBar {
        objectName: "webProgress"
        anchors.top: parent.top
        width: parent.width
        visible: view.loading && !root.failed
        value: root.progress
        Accessible.name: qsTr("Chargement de la page")
    }

    Rectangle {
        anchors.fill: parent
        visible: root.failed
        color: AppTheme.background

        ErrorView {
            objectName: "webError"
            anchors.fill: parent
            message: root.errorMessage
            retry: () => root.retry()
        }
    }
}
