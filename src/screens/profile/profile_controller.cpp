#include "profile_controller.h"

#include "app_context.h"
#include "auth_notifier.h"
#include "router.h"
#include "snackbar.h"

namespace {

constexpr int deletionFailureMessageMs = 4000;

// Runs on the process's objects, not the screen's: once the service has deleted the account the
// session must end even if the screen was closed meanwhile.
QCoro::Task<> deleteAndSignOut(AuthService &service, AuthNotifier &auth, Router &router,
                               Snackbar &messages, qint64 userId)
{
    const Status deleted = co_await service.deleteAccount(userId);
    if (!deleted.ok()) {
        messages.show(QStringLiteral("Erreur lors de la suppression du compte : ")
                          + deleted.failure().textForm(),
                      deletionFailureMessageMs);
        co_return;
    }
    co_await auth.logout();
    router.go(QStringLiteral("/login"));
}

} // namespace

ProfileController::ProfileController(QObject *parent)
    : ProfileController(*AppContext::instance()->auth(), AppContext::instance()->authService(),
                        *AppContext::instance()->router(), *AppContext::instance()->snackbar(),
                        parent)
{ }

ProfileController::ProfileController(AuthNotifier &auth, AuthService &service, Router &router,
                                     Snackbar &messages, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_service(service)
    , m_router(router)
    , m_messages(messages)
{
    connect(&m_auth, &AuthNotifier::stateChanged, this, &ProfileController::initialChanged);
}

QString ProfileController::initialOf(const QString &username)
{
    if (username.isEmpty())
        return QStringLiteral("?");
    // A name may begin outside the basic plane: keep both halves of a surrogate pair.
    const qsizetype length = username.front().isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.first(length).toUpper();
}

QString ProfileController::initial() const
{
    return initialOf(m_auth.state().account() ? m_auth.state().account()->username() : QString());
}

void ProfileController::deleteAccount()
{
    const auto userId = m_auth.state().userId();
    if (!userId)
        return;
    deleteAndSignOut(m_service, m_auth, m_router, m_messages, *userId);
}
