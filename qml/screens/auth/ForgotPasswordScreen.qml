pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvano

// Password reset: asks the service to e-mail a reset link. The fields stay filled afterwards;
// the user leaves with the back control.
ScreenPage {
    id: screen

    property var routeData

    function submit() {
        controller.submit(usernameField.text, emailField.text)
    }

    title: "Mot de passe oublié"
    focus: true

    ForgotPasswordController {
        id: controller
    }

    ScrollColumn {
        anchors.fill: parent
        maxContentWidth: 480

        ThemedText {
            Layout.fillWidth: true
            textStyle: AppTheme.bodyMedium
            text: "Entrez votre nom d'utilisateur et votre email pour recevoir un lien de réinitialisation."
        }

        FormField {
            id: usernameField
            objectName: "usernameField"
            Layout.fillWidth: true
            Layout.topMargin: 24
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

        ThemedText {
            objectName: "resetError"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: controller.errorText.length > 0
            textStyle: AppTheme.bodyMedium
            color: AppTheme.alert
            text: controller.errorText
        }
        ThemedText {
            objectName: "resetSuccess"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: controller.successText.length > 0
            textStyle: AppTheme.bodyMedium
            color: AppTheme.success
            text: controller.successText
        }

        ProgressButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: "Envoyer"
            busy: controller.sending
            onClicked: screen.submit()
        }
    }
}
