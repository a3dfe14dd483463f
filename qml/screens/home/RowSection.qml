import QtQuick
import Zelvano

// A titled row of poster cards, shown only once its list holds entries.
Column {
    id: section

    required property HomeRow row

    width: parent ? parent.width : 0
    visible: row.shown

    SectionTitle {
        width: section.width
        title: section.row.title
        onSeeAll: section.row.seeAll()
    }

    CardRow {
        width: section.width
        model: section.row
        Accessible.name: section.row.title

        delegate: RowCard {
            onClicked: section.row.open(index)
        }
    }
}
