import QtQuick
import Zelvano

// "En location": every film and series offered for rent, each card with its price.
CatalogueScreen {
    objectName: "rentalCatalogScreen"
    title: "En location"
    controller: RentalCatalogueController {}
}
