import QtQuick
import QtQuick.Controls
import Zelvano

// The root object: the root stack with the tabbed frame at the bottom and every other screen
// above it, mirroring the router.
Item {
    id: app

    Component {
        id: hostComponent
        RouteHost {}
    }

    Component {
        id: frameComponent
        MainScaffold {}
    }

    StackView {
        id: rootStack
        objectName: "rootStack"
        anchors.fill: parent
        focus: true
        initialItem: frameComponent
        // Escape goes back when the screen has no use for it (the player leaves full screen
        // first, a search field clears itself first, an open dialog closes).
        Keys.onEscapePressed: event => event.accepted = Router.back()
        // The screen on top takes the keyboard, also after the one above it has gone.
        onCurrentItemChanged: {
            const top = currentItem ? (currentItem.screen || currentItem) : null
            if (top)
                top.forceActiveFocus()
        }

        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        }
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
        }
        replaceEnter: Transition {}
        replaceExit: Transition {}
    }

    Connections {
        target: Router
        function onPushed(entry) {
            rootStack.push(hostComponent, { "entry": entry })
        }
        function onPopped() {
            if (rootStack.depth > 1)
                rootStack.pop()
        }
        function onReset(frame, entry) {
            const base = rootStack.get(0)
            const frameAtBottom = base && base.objectName === "mainScaffold"
            if (frame && frameAtBottom) {
                rootStack.pop(base, StackView.Immediate)
            } else if (frame) {
                rootStack.clear(StackView.Immediate)
                rootStack.push(frameComponent, {}, StackView.Immediate)
            } else {
                rootStack.clear(StackView.Immediate)
                rootStack.push(hostComponent, { "entry": entry }, StackView.Immediate)
            }
        }
    }

    // Alt+Left is also the platform's standard Back here: naming both would make the key
    // ambiguous, and an ambiguous shortcut does nothing.
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        onActivated: Router.back()
    }

    // Alt+1 to Alt+4: the frame's tabs, from wherever the viewer is.
    Instantiator {
        model: Router.framePaths
        delegate: Shortcut {
            required property int index
            required property string modelData
            sequence: "Alt+" + (index + 1)
            onActivated: Router.go(modelData)
        }
    }

    // The mouse's back button, over any screen (video and web pages included): above them all,
    // taking no other button, wheel or hover.
    MouseArea {
        objectName: "mouseBack"
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.BackButton
        onClicked: Router.back()
    }
}
