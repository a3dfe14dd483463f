pragma Singleton
import QtQuick

// The application's one visual theme: dark background, signal red, gold for prices.
QtObject {
    // Palette by role.
    readonly property color background: "#141414"
    readonly property color surface: "#1F1F1F"
    readonly property color field: "#2A2A2A"
    readonly property color primary: "#E50914"
    readonly property color secondary: "#FFD700"
    readonly property color grey: "#B3B3B3"
    readonly property color schemeError: "#CF6679"
    readonly property color onDark: "#FFFFFF"
    readonly property color onGold: "#000000"
    readonly property color alert: "#F44336"
    readonly property color success: "#4CAF50"
    // Dims the screen behind a dialog.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.54)
    readonly property color selectionMarker: Qt.rgba(229 / 255, 9 / 255, 20 / 255, 51 / 255)

    // Text styles by role: colour, pixel size and weight.
    readonly property QtObject headlineLarge: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 28
        readonly property int weight: Font.Bold
    }
    readonly property QtObject headlineMedium: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 22
        readonly property int weight: Font.Bold
    }
    readonly property QtObject titleLarge: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 18
        readonly property int weight: Font.DemiBold
    }
    readonly property QtObject titleMedium: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 16
        readonly property int weight: Font.Medium
    }
    readonly property QtObject bodyLarge: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 16
        readonly property int weight: Font.Normal
    }
    readonly property QtObject bodyMedium: QtObject {
        readonly property color color: "#B3B3B3"
        readonly property int size: 14
        readonly property int weight: Font.Normal
    }
    readonly property QtObject labelLarge: QtObject {
        readonly property color color: "#FFFFFF"
        readonly property int size: 14
        readonly property int weight: Font.DemiBold
    }

    // Component styles.
    readonly property int cardRadius: 12
    readonly property int buttonRadius: 8
    readonly property int fieldRadius: 8
    readonly property int buttonPaddingH: 24
    readonly property int buttonPaddingV: 14
}
