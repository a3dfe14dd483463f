#include "app_context.h"

#include "router.h"

#include <QQmlEngine>

namespace {
AppContext *s_instance = nullptr;
}

AppContext::AppContext(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_preferences(m_options.preferencesFile)
    , m_prefs(m_preferences, m_options.tokenVault)
    , m_api(m_prefs, m_options.apiBaseUrl)
    , m_rentals(m_preferences, m_options.dataDir, m_options.clock)
    , m_movies(m_api)
    , m_router(new Router(this))
{
    Q_ASSERT(!s_instance);
    s_instance = this;
}

AppContext::~AppContext()
{
    s_instance = nullptr;
}

AppContext *AppContext::instance()
{
    return s_instance;
}

AppContext *AppContext::create(QQmlEngine *, QJSEngine *)
{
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
