// Waiting for a signal in a coroutine: the arguments of the next emission, none on a time-out or
// when the sender goes, and nothing left behind by a signal emitted again before the first call
// ran (the fault of the awaiter this replaces; the sanitizer build reports it).

#include "signal_wait.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

class Speaker : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void said(int number, const QString &text);
};

namespace {

QCoro::Task<std::optional<std::tuple<int, QString>>> listen(Speaker *speaker, int timeoutMs = -1)
{
    co_return co_await nextSignal(speaker, &Speaker::said, std::chrono::milliseconds(timeoutMs));
}

} // namespace

class TestSignalWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theNextEmissionOnly()
    {
        Speaker speaker;
        auto heard = listen(&speaker);
        Q_EMIT speaker.said(1, QStringLiteral("un"));
        Q_EMIT speaker.said(2, QStringLiteral("deux"));
        QCOMPARE(QCoro::waitFor(std::move(heard)),
                 std::make_optional(std::make_tuple(1, QStringLiteral("un"))));
        // The second emission's call, still queued, finds the wait over.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void noneOnATimeOutOrWhenTheSenderGoes()
    {
        Speaker speaker;
        QCOMPARE(QCoro::waitFor(listen(&speaker, 50)), std::nullopt);

        auto going = std::make_unique<Speaker>();
        auto heard = listen(going.get());
        going.reset();
        QCOMPARE(QCoro::waitFor(std::move(heard)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
