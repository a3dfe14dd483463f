#pragma once

#include "async_provider.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One provider per key (a user id), made on first request and kept for the whole run, so a
// change of user starts a fresh fetch while earlier users' answers stay cached.
class ProviderFamily : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Providers are owned by the application context")

public:
    using FetchFor = std::function<AsyncProvider::Fetch(qint64 key)>;

    explicit ProviderFamily(FetchFor fetchFor, QObject *parent = nullptr);

    Q_INVOKABLE AsyncProvider *get(qint64 key);
    // Invalidates the member of that key when it exists.
    Q_INVOKABLE void invalidate(qint64 key);
    // Invalidates every member made so far.
    Q_INVOKABLE void invalidateAll();

private:
    FetchFor m_fetchFor;
    QHash<qint64, AsyncProvider *> m_members;
};
