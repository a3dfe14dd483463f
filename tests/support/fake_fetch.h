#pragma once

#include "async_provider.h"
#include "event_waits.h"

#include <QCoroSignal>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace TestSupport {

// One request of a fake fetch, answered when the test says so.
class PendingRequest : public QObject
{
    Q_OBJECT

public:
    // Returns once the fetch has handed the answer to the provider.
    void answer(Result<QVariant> result)
    {
        m_result.emplace(std::move(result));
        Q_EMIT answered();
        QVERIFY(QTest::qWaitFor([this] { return m_delivered; }, TestSupport::eventTimeoutMs));
    }
    [[nodiscard]] bool isAnswered() const { return m_result.has_value(); }
    [[nodiscard]] Result<QVariant> deliver()
    {
        m_delivered = true;
        return *m_result;
    }

Q_SIGNALS:
    void answered();

private:
    std::optional<Result<QVariant>> m_result;
    bool m_delivered = false;
};

// A fetch whose requests stay open until the test answers them, in any order.
class FakeFetch
{
public:
    FakeFetch() = default;
    FakeFetch(const FakeFetch &) = delete;
    FakeFetch &operator=(const FakeFetch &) = delete;
    // Requests a test left open end here, so their coroutines finish and free themselves.
    ~FakeFetch()
    {
        for (const auto &request : m_requests) {
            if (!request->isAnswered())
                request->answer(Failure {QStringLiteral("test over")});
        }
    }

    [[nodiscard]] AsyncProvider::Fetch fetch(qint64 key = 0)
    {
        return [this, key]() { return run(start(key)); };
    }

    [[nodiscard]] int count() const { return static_cast<int>(m_requests.size()); }
    [[nodiscard]] qint64 keyOf(int request) const { return m_keys.at(request); }
    void answer(int request, Result<QVariant> result)
    {
        m_requests.at(request)->answer(std::move(result));
    }

private:
    PendingRequest *start(qint64 key)
    {
        m_requests.push_back(std::make_unique<PendingRequest>());
        m_keys.append(key);
        return m_requests.back().get();
    }

    static QCoro::Task<Result<QVariant>> run(PendingRequest *request)
    {
        co_await qCoro(request, &PendingRequest::answered);
        co_return request->deliver();
    }

    std::vector<std::unique_ptr<PendingRequest>> m_requests;
    QList<qint64> m_keys;
};

} // namespace TestSupport
