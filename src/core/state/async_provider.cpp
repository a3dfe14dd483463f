/*
 * Each start() raises the generation and hands it to run(), which stores its answer only while
 * that number is current; generation 0 means never watched.
 */
#include "async_provider.h"

#include <QPointer>

AsyncProvider::AsyncProvider(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{ }

void AsyncProvider::watch()
{
    if (m_generation == 0)
        start();
}

void AsyncProvider::invalidate()
{
    // Nothing is kept before the first watch, so there is nothing to discard yet.
    if (m_generation != 0)
        start();
}

void AsyncProvider::start()
{
    ++m_generation;
    m_fetching = true;
    Q_EMIT changed();
    run(m_generation);
}

QCoro::Task<> AsyncProvider::run(int generation)
{
    // The provider may be destroyed during the fetch, so no member is read after the co_await
    // until this pointer is tested.
    QPointer<AsyncProvider> self(this);
    Result<QVariant> answer = co_await m_fetch();
    if (!self || generation != m_generation)
        co_return;
    m_fetching = false;
    if (answer.ok()) {
        m_value = std::move(answer).value();
        m_hasValue = true;
        m_error.reset();
    } else {
        m_error = answer.failure();
        m_hasValue = false;
        m_value = QVariant();
    }
    Q_EMIT changed();
    Q_EMIT settled();
}
