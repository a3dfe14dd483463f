import QtQuick
import Zelvano

// The three states of a list screen's data: the loading panel, the error panel "Erreur de
// chargement" (with "Réessayer" when `retry` is set), or the content, which shows the empty text
// over it when nothing is left. After "Réessayer" the error panel stays until the new answer.
Item {
    id: root

    property bool loading: false
    property bool failed: false
    // Shown in the middle when the list holds nothing.
    property string emptyText
    property bool empty: false
    // An icon of the Icon set above the empty text; none when empty.
    property string emptyIcon
    // A function that fetches again, offered on the error panel; none: pulling the page does.
    property var retry: null
    default property alias content: body.data

    onLoadingChanged: {
        if (!loading)
            retrial.pending = false
    }

    QtObject {
        id: retrial
        // "Réessayer" was pressed and its answer has not come yet: the error panel stays.
        property bool pending: false
        readonly property bool showsError: root.failed || pending
    }

    LoadingView {
        objectName: "listLoading"
        anchors.fill: parent
        visible: root.loading && !retrial.showsError
    }

    ErrorView {
        objectName: "listError"
        anchors.fill: parent
        visible: retrial.showsError
        retry: root.retry === null ? null : () => {
            retrial.pending = true
            root.retry()
        }
    }

    Item {
        id: body
        anchors.fill: parent
        visible: !root.loading && !retrial.showsError
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, Math.max(emptyLabel.implicitWidth, 64))
        visible: body.visible && root.empty
        spacing: 16

        Icon {
            objectName: "emptyIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            visible: root.emptyIcon.length > 0
            name: root.emptyIcon
            color: AppTheme.grey
        }
        ThemedText {
            id: emptyLabel
            objectName: "emptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            text: root.emptyText
        }
    }
}
