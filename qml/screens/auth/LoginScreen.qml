pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvano

// Sign-in. No title bar: opened over the frame it offers a way back; reached after a sign-out it
// stands alone and the user leaves it by signing in or by registering.
Page {
    id: screen

    property var routeData
    readonly property authState session: AppContext.auth.state

    function submit() {
        controller.submit(usernameField.text, passwordField.text)
    }

    focus: true
    background: Rectangle { color: AppTheme.background }

    LoginController {
        id: controller
        // Setting the text (not clear()) also drops the field's undo history.
        onAttemptFinished: passwordField.text = ""
    }

    // Opened over the frame (from the "Plus" menu, a film's details), there is a screen to go back to.
    IconButton {
        objectName: "backButton"
        x: 4
        y: 4
        z: 1
        visible: Router.depth > 1 || Router.frameShown
        iconName: "arrow_back"
        label: qsTr("Retour")
        onClicked: Router.back()
    }

    ScrollColumn {
        anchors.fill: parent
        maxContentWidth: 480

        // The logo picture; nothing in its place while it loads, the name when it cannot be loaded.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            Layout.topMargin: 24

            NetworkImage {
                id: logo
                objectName: "logo"
                anchors.fill: parent
                source: ApiConstants.logoUrl
                fillMode: Image.PreserveAspectFit
                label: "ZELVANO"
                fallback: null
            }
            ThemedText {
                objectName: "logoFallback"
                anchors.centerIn: parent
                visible: logo.failed
                text: "ZELVANO"
                color: AppTheme.primary
                font.pixelSize: 36
                font.weight: Font.Bold
                font.letterSpacing: 4
                wrapMode: Text.NoWrap
            }
        }

        ThemedText {
            Layout.fillWidth: true
            Layout.topMargin: 32
            textStyle: AppTheme.headlineMedium
            text: "Connexion"
            Accessible.role: Accessible.Heading
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            textStyle: AppTheme.bodyMedium
            text: "Entrez vos identifiants pour continuer"
        }

        FormField {
            id: usernameField
            objectName: "usernameField"
            Layout.fillWidth: true
            Layout.topMargin: 32
            focus: true
            label: "Nom d'utilisateur"
            iconName: "person_outline"
            errorText: controller.usernameError
            onAccepted: screen.submit()
        }
        FormField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            Layout.topMargin: 16
            label: "Mot de passe"
            iconName: "lock_outline"
            hideable: true
            textHidden: controller.passwordHidden
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            errorText: controller.passwordError
            onAccepted: screen.submit()
            onToggleHidden: controller.togglePasswordHidden()
        }

        TextButton {
            objectName: "forgotPasswordButton"
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            text: "Mot de passe oublié ?"
            textColor: AppTheme.grey
            onClicked: Router.open("/forgot-password")
        }

        ThemedText {
            objectName: "sessionError"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: screen.session.hasError
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            color: AppTheme.alert
            text: screen.session.error
        }

        ProgressButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: "Se connecter"
            busy: screen.session.isLoading
            onClicked: screen.submit()
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: 0

            ThemedText {
                textStyle: AppTheme.bodyMedium
                text: "Pas encore de compte ? "
                wrapMode: Text.NoWrap
            }
            TextButton {
                objectName: "registerButton"
                text: "S'inscrire"
                onClicked: Router.open("/register")
            }
        }
    }
}
