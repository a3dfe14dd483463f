#include "logout_helper.h"

#include "app_context.h"
#include "auth_notifier.h"
#include "router.h"
#include "snackbar.h"

QCoro::Task<> performLogout(AuthNotifier &auth, Snackbar &messages, Router &router)
{
    // The message bar and the router belong to the window and the process, not to the screen
    // that asked: they are still there when the sign-out ends, even if that screen is gone.
    const Status signedOut = co_await auth.logout();
    if (signedOut.ok()) {
        messages.show(QStringLiteral("Déconnexion réussie"), logoutMessageMs);
        router.go(QStringLiteral("/login"));
    } else {
        messages.show(QStringLiteral("Erreur lors de la déconnexion : ")
                          + signedOut.failure().textForm(),
                      logoutMessageMs);
        router.go(QStringLiteral("/home"));
    }
}

LogoutHelper::LogoutHelper(AuthNotifier &auth, Snackbar &messages, Router &router, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_messages(messages)
    , m_router(router)
{ }

LogoutHelper *LogoutHelper::create(QQmlEngine *, QJSEngine *)
{
    AppContext *context = AppContext::instance();
    return new LogoutHelper(*context->auth(), *context->snackbar(), *context->router());
}

void LogoutHelper::performLogout()
{
    ::performLogout(m_auth, m_messages, m_router);
}
