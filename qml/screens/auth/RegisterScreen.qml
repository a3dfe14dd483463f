pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvano

// Registration: four fields; the error shown is the session's, so a failed sign-in stays on
// screen here until the next attempt.
ScreenPage {
    id: screen

    property var routeData
    readonly property authState session: AppContext.auth.state

    function submit() {
        controller.submit(usernameField.text, emailField.text, contactField.text, passwordField.text)
    }

    title: "Créer un compte"
    focus: true

    RegisterController {
        id: controller
        onAttemptFinished: passwordField.text = ""
    }

    ScrollColumn {
        anchors.fill: parent
        maxContentWidth: 480

        FormField {
            id: usernameField
            objectName: "usernameField"
            Layout.fillWidth: true
            focus: true
            label: "Nom d'utilisateur"
            iconName: "person_outline"
            errorText: controller.usernameError
            onAccepted: screen.submit()
        }
        FormField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            Layout.topMargin: 16
            label: "Email"
            iconName: "mail_outline"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            errorText: controller.emailError
            onAccepted: screen.submit()
        }
        FormField {
            id: contactField
            objectName: "contactField"
            Layout.fillWidth: true
            Layout.topMargin: 16
            label: "Contact (téléphone)"
            iconName: "phone_outline"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            errorText: controller.contactError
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

        ThemedText {
            objectName: "sessionError"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: screen.session.hasError
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.bodyMedium
            color: AppTheme.alert
            text: screen.session.error
        }

        ProgressButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: "Créer mon compte"
            busy: screen.session.isLoading
            onClicked: screen.submit()
        }
    }
}
