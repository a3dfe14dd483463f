import QtQuick
import Zelvano

// Builds the screen of one route entry with its route data, or the build-error panel when the
// screen cannot be built from it.
Item {
    id: host

    required property routeEntry entry
    readonly property Item screen: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        Component.onCompleted: {
            if (host.entry.buildError.length === 0)
                setSource(host.entry.source, { "routeData": host.entry.data })
        }
        onStatusChanged: {
            if (status === Loader.Error)
                Router.reportBuildError("cannot build " + host.entry.path, sourceComponent ? sourceComponent.errorString() : host.entry.source.toString())
        }
    }

    BuildErrorPanel {
        anchors.fill: parent
        visible: host.entry.buildError.length > 0 || loader.status === Loader.Error
    }
}
