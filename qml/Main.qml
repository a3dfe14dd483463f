import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvano

// The one main window. Start-up sizes, centres and shows it, then the root object appears.
ApplicationWindow {
    id: window

    visible: false
    title: "ZELVANO"
    color: AppTheme.background

    Material.theme: Material.Dark
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background
    Material.foreground: AppTheme.onDark

    Loader {
        anchors.fill: parent
        active: AppContext.started
        focus: true
        sourceComponent: ZelvanoApp { focus: true }
    }

    // One message bar for the whole window, so a message outlives the screen that asked for it.
    SnackbarHost {
        bottomInset: Router.frameShown && window.width <= 700 ? 80 : 0
    }
}
