import QtQuick
import Zelvano

// "En streaming": what a subscription lets one watch.
CatalogueScreen {
    objectName: "streamingScreen"
    title: "En streaming"
    controller: StreamingController {}
}
