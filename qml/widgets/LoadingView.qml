import QtQuick
import QtQuick.Controls
import Zelvano

// The shared panel shown while a list loads.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
        Accessible.name: qsTr("Chargement")
    }
}
