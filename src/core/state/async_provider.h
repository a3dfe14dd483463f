#pragma once

#include "result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A read-only asynchronous provider: runs its fetch the first time something watches it, keeps
// the answer for the run, and fetches again only when invalidated. Watchers keep the previous
// answer while a new fetch runs; when several fetches overlap, only the newest one counts.
class AsyncProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Providers are owned by the application context")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)

public:
    using Fetch = std::function<QCoro::Task<Result<QVariant>>()>;

    explicit AsyncProvider(Fetch fetch, QObject *parent = nullptr);

    // What watchers see: loading until a first answer (or after an error), then the value or
    // the error.
    [[nodiscard]] bool loading() const { return m_fetching && !m_hasValue; }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] bool hasValue() const { return m_hasValue; }
    [[nodiscard]] bool hasError() const { return !m_hasValue && !m_fetching && m_error; }
    [[nodiscard]] QString error() const { return m_error ? m_error->message : QString(); }
    [[nodiscard]] QVariant value() const { return m_value; }
    [[nodiscard]] int fetchCount() const { return m_generation; }

    // The first watch starts the fetch; later watches share its answer.
    Q_INVOKABLE void watch();
    // Discards the kept answer by fetching again; the previous value stays until the new answer.
    Q_INVOKABLE void invalidate();

Q_SIGNALS:
    void changed();
    // A fetch ended and its answer (value or error) is now the provider's.
    void settled();

private:
    void start();
    QCoro::Task<> run(int generation);

    Fetch m_fetch;
    int m_generation = 0;
    bool m_fetching = false;
    bool m_hasValue = false;
    QVariant m_value;
    std::optional<Failure> m_error;
};

// A list of records as a provider's value: a QVariantList of the records, which QML reads as an
// array of values.
template<typename Record> [[nodiscard]] QVariant recordList(const QList<Record> &records)
{
    QVariantList list;
    list.reserve(records.size());
    for (const Record &record : records)
        list.append(QVariant::fromValue(record));
    return list;
}
