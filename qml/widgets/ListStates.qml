import QtQuick
import Zelvano

// The three states of a list screen's data: the loading panel, the error panel "Erreur de
// chargement" (no retry: pulling the page fetches it again), or the content, which shows the
// empty text over it when nothing is left.
Item {
    id: root

    property bool loading: false
    property bool failed: false
    // Shown in the middle when the list holds nothing.
    property string emptyText
    property bool empty: false
    default property alias content: body.data

    LoadingView {
        objectName: "listLoading"
        anchors.fill: parent
        visible: root.loading
    }

    ErrorView {
        objectName: "listError"
        anchors.fill: parent
        visible: root.failed
    }

    Item {
        id: body
        anchors.fill: parent
        visible: !root.loading && !root.failed
    }

    ThemedText {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        visible: body.visible && root.empty
        horizontalAlignment: Text.AlignHCenter
        textStyle: AppTheme.bodyMedium
        text: root.emptyText
    }
}
