/*
 * Keeps one AsyncProvider per key, made on the first get() and returned again after that.
 */
#include "provider_family.h"

#include <QQmlEngine>

ProviderFamily::ProviderFamily(FetchFor fetchFor, QObject *parent)
    : QObject(parent)
    , m_fetchFor(std::move(fetchFor))
{ }

AsyncProvider *ProviderFamily::get(qint64 key)
{
    auto it = m_members.find(key);
    if (it == m_members.end()) {
        auto *provider = new AsyncProvider(m_fetchFor(key), this);
        // Keeps the QML engine from deleting a provider that m_members still points to.
        QQmlEngine::setObjectOwnership(provider, QQmlEngine::CppOwnership);
        it = m_members.insert(key, provider);
    }
    return *it;
}

void ProviderFamily::invalidate(qint64 key)
{
    // A key not asked for yet has no provider, and none is made here.
    if (const auto it = m_members.find(key); it != m_members.end())
        (*it)->invalidate();
}

void ProviderFamily::invalidateAll()
{
    for (AsyncProvider *provider : std::as_const(m_members))
        provider->invalidate();
}
