import QtQuick
import Zelvano

// A list of wide film cards (the series tabs, the rentals), with an optional subtitle role.
CardList {
    id: list

    delegate: MovieCardWide {
        required property int index
        required property var model

        objectName: "wideCard"
        width: list.width - list.leftMargin - list.rightMargin
        subtitle: model.subtitle ?? ""
        focusPolicy: Qt.ClickFocus
        focusShown: ListView.isCurrentItem && list.activeFocus
        onClicked: list.opened(index)
    }
}
