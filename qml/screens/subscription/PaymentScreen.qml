import QtQuick
import Zelvano

// Not available in this build yet.
PendingScreen {
    title: "Paiement"
}
