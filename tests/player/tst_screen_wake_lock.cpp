/*
 * Checks that ScreenWakeLock holds a fake screen saver on the session bus while active, and lets
 * go on setActive(false) or destruction. Qt Test runs init() before each test, so each starts with
 * a newly registered fake and no count carried over.
 */
#include "event_waits.h"
#include "fake_screen_saver.h"
#include "screen_wake_lock.h"

#include <memory>

using TestSupport::FakeScreenSaver;

class TestScreenWakeLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void holdsTheDisplayWhileActive();
    void releasesWhenStoppedBeforeTheServiceAnswers();

private:
    std::unique_ptr<FakeScreenSaver> m_service;
};

void TestScreenWakeLock::init()
{
    m_service = std::make_unique<FakeScreenSaver>();
    QVERIFY2(m_service->registerOnSessionBus(),
             "no session bus here (ctest runs each program under dbus-run-session)");
}

void TestScreenWakeLock::holdsTheDisplayWhileActive()
{
    auto lock = std::make_unique<ScreenWakeLock>();
    lock->setActive(true);
    QTRY_COMPARE(m_service->held().size(), 1);
    lock->setActive(false);
    QTRY_VERIFY(m_service->held().isEmpty());

    // Going away releases it too.
    lock->setActive(true);
    QTRY_COMPARE(m_service->held().size(), 1);
    lock.reset();
    QTRY_VERIFY(m_service->held().isEmpty());
}

void TestScreenWakeLock::releasesWhenStoppedBeforeTheServiceAnswers()
{
    ScreenWakeLock lock;
    lock.setActive(true);
    lock.setActive(false);
    lock.setActive(true);
    lock.setActive(false);
    // Four switches made before the event loop runs may cost only one request. Waiting for that
    // request comes first, because held() is also empty before anything has been asked.
    QTRY_COMPARE(m_service->requests(), 1);
    QTRY_VERIFY(m_service->held().isEmpty());
}

QTEST_GUILESS_MAIN(TestScreenWakeLock)
#include "tst_screen_wake_lock.moc"
