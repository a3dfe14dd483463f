#include "event_waits.h"
#include "single_instance.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QWindow>

#include <future>

namespace {

// A start in another process: its own connection to the session bus, on a thread of its own so
// that the running one answers it from this thread's event loop.
SingleInstance::Start startAnother(const QString &connectionName)
{
    auto start = std::async(std::launch::async, [connectionName] {
        const SingleInstance::Start outcome = [&connectionName] {
            SingleInstance other(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName));
            return other.claim();
        }();
        QDBusConnection::disconnectFromBus(connectionName);
        return outcome;
    });
    while (start.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return start.get();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartBringsTheFirstForward()
    {
        QWindow window;
        window.showMinimized();
        SingleInstance first;
        QCOMPARE(first.claim(), SingleInstance::Start::First);
        first.setWindow(&window);
        QSignalSpy activated(&first, &SingleInstance::activated);

        // The desktop's start-up token goes to the running window, which may then take focus.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qputenv("DESKTOP_STARTUP_ID", "demarrage-42");
        QCOMPARE(startAnother(QStringLiteral("second start")),
                 SingleInstance::Start::AlreadyRunning);
        qunsetenv("DESKTOP_STARTUP_ID");
        QTRY_COMPARE(activated.size(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("demarrage-42"));
        qunsetenv("XDG_ACTIVATION_TOKEN");

        QCOMPARE(startAnother(QStringLiteral("third start")),
                 SingleInstance::Start::AlreadyRunning);
        QTRY_COMPARE(activated.size(), 2);
    }

    void aStartDuringTheFirstOnesStartWaitsForItsWindow()
    {
        SingleInstance first;
        QCOMPARE(first.claim(), SingleInstance::Start::First);
        QSignalSpy activated(&first, &SingleInstance::activated);
        // The other start's call is answered: the first has taken it, and holds it.
        QCOMPARE(startAnother(QStringLiteral("early start")),
                 SingleInstance::Start::AlreadyRunning);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(activated.size(), 0);
        QWindow window;
        first.setWindow(&window);
        QCOMPARE(activated.size(), 1);
        QVERIFY(window.isVisible());
    }

    void theNameIsFreeOnceTheFirstHasGone()
    {
        {
            SingleInstance first;
            QCOMPARE(first.claim(), SingleInstance::Start::First);
        }
        SingleInstance next;
        QCOMPARE(next.claim(), SingleInstance::Start::First);
    }

    void withoutASessionBusEveryStartRuns()
    {
        SingleInstance alone(QDBusConnection(QStringLiteral("no bus")));
        QCOMPARE(alone.claim(), SingleInstance::Start::NoBus);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
