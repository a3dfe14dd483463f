/*
 * Builds the process's shared objects once and publishes them through a static pointer. The
 * constructor passes earlier members to later ones, so the order of declaration in the class
 * decides what exists when. QML reaches the same object through create(), which needs a context to
 * have been constructed already. While it lives, an hourly timer has expired rental copies cleaned
 * up.
 */
#include "app_context.h"

#include "auth_notifier.h"
#include "router.h"
#include "snackbar.h"

#include <QQmlEngine>
#include <QStandardPaths>

namespace {
AppContext *s_instance = nullptr;
// Long enough to read a sentence about the copies.
constexpr int noticeMs = 8000;
} // namespace

AppContext::AppContext(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_preferences(m_options.preferencesFile)
    , m_prefs(m_preferences, m_options.systemKeychain ? TokenKeychain::system() : nullptr)
    , m_api(m_prefs, m_options.apiBaseUrl)
    , m_rentals(m_preferences, m_qualities, m_options.dataDir, m_options.clock)
    , m_downloads(m_rentals)
    , m_router(new Router(this))
    , m_snackbar(new Snackbar(this))
{
    Q_ASSERT(!s_instance);
    s_instance = this;
    // These are value members of the context, so the QML engine must not own them: its garbage
    // collector would delete memory that was not allocated on its own.
    const std::initializer_list<QObject *> providers
        = {&m_allMoviesProvider, &m_freeMoviesProvider, &m_rentalMoviesProvider,
           &m_subscriptionMoviesProvider, &m_rentedMoviesProvider};
    for (QObject *provider : providers)
        QQmlEngine::setObjectOwnership(provider, QQmlEngine::CppOwnership);
    m_rentals.setNotice(
        [this](const QString &text) { m_snackbar->show(text, noticeMs, Snackbar::Tone::Alert); });
    m_copyClock.setInterval(std::chrono::hours(1));
    connect(&m_copyClock, &QTimer::timeout, this, [this] { m_rentals.cleanupExpired(); });
    m_copyClock.start();
}

QString AppContextOptions::defaultDocumentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppContextOptions::defaultDownloadsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

AppContext::~AppContext()
{
    // What waits on a request hears of its end while everything it may touch still stands.
    m_api.abortRequests();
    // Lets another context be built later in the same process; the constructor asserts that none
    // is registered.
    s_instance = nullptr;
}

AppContext *AppContext::instance()
{
    return s_instance;
}

AppContext *AppContext::create(QQmlEngine *, QJSEngine *)
{
    // The engine would otherwise own the singleton it receives here and delete it with itself,
    // though the context belongs to the code that constructed it.
    QQmlEngine::setObjectOwnership(s_instance, QQmlEngine::CppOwnership);
    return s_instance;
}

void AppContext::markStarted()
{
    if (m_started)
        return;
    m_started = true;
    Q_EMIT startedChanged();
}

AuthNotifier *AppContext::auth()
{
    if (!m_auth) {
        m_auth = new AuthNotifier(m_authService, m_prefs, this);
        QQmlEngine::setObjectOwnership(m_auth, QQmlEngine::CppOwnership);
    }
    return m_auth;
}

void AppContext::invalidatePurchases(qint64 userId)
{
    m_rentedMoviesProvider.invalidate(userId);
    m_currentPlanProvider->invalidate(userId);
    m_subscriptionHistoryProvider->invalidate(userId);
    m_myTicketsProvider->invalidate(userId);
}
