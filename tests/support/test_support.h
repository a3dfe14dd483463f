#pragma once

#include "app_context.h"
#include "event_waits.h"

#include <QGuiApplication>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <zelvano/local_service.h>

#include <memory>
#include <optional>

namespace TestSupport {

// An application context whose preference file, data, picture and documents folders live in a
// temporary folder, so that tests never touch the user's own files, and whose every address
// (service, media stores, payment and terms pages) is the test's own server's, or a port that
// refuses at once when the options name none.
class TestContext
{
public:
    explicit TestContext(AppContext::Options options = {});
    ~TestContext();
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    [[nodiscard]] AppContext &context() { return *m_context; }
    [[nodiscard]] QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_context;
};

// Loads the real main window (qml/Main.qml) with the context, sized and marked started.
class RootWindow
{
public:
    explicit RootWindow(AppContext &context, QSize size = QSize(1280, 800));
    ~RootWindow();
    RootWindow(const RootWindow &) = delete;
    RootWindow &operator=(const RootWindow &) = delete;

    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    // The first visible item with that objectName, searched from the window's content item.
    [[nodiscard]] QQuickItem *find(const QString &objectName) const;
    // Waits until an item of that name is visible; null on time-out (generous: a busy machine
    // loads a screen several times slower, and an item that comes early ends the wait).
    QQuickItem *waitFor(const QString &objectName, int timeoutMs = eventTimeoutMs) const;

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

// The application's main window against a local service of its own, its data in a temporary
// folder (no media prepared), on a free port.
class LocalServiceWindow
{
public:
    // The service plays `faults` from its start (the home screen's first requests included).
    explicit LocalServiceWindow(const QList<zelvano::Fault> &faults = {});
    LocalServiceWindow(const LocalServiceWindow &) = delete;
    LocalServiceWindow &operator=(const LocalServiceWindow &) = delete;

    // Empty when the service started; why it did not otherwise.
    [[nodiscard]] const QString &startError() const { return m_startError; }
    [[nodiscard]] AppContext &context() { return m_test->context(); }
    [[nodiscard]] RootWindow &root() { return *m_root; }
    [[nodiscard]] zelvano::LocalService &service() { return *m_service; }

private:
    QTemporaryDir m_serviceDir;
    std::unique_ptr<zelvano::LocalService> m_service;
    QString m_startError;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<RootWindow> m_root;
};

// The titles of the films a list or grid view's model holds, in its order.
QStringList filmTitles(QQuickItem *view);

// The bytes a QR code in the picture holds, read back with zbarimg (raw bytes, no guessing of
// the text encoding); nullopt when no code is found.
std::optional<QByteArray> scanQrCode(const QImage &picture);

// Every visible item under `root` named `objectName`.
QList<QQuickItem *> findAll(QQuickItem *root, const QString &objectName);

// A real left click at the item's centre.
void click(QQuickItem *item);

// The texts shown under `root` (every visible Text and Label), in tree order.
QStringList visibleTexts(QQuickItem *root);

// Saves what the window shows as `name` in the folder ZELVANO_SHOTS_DIR names, for a person to
// look at; nothing when it names none.
void saveShot(QQuickWindow *window, const QString &name);

} // namespace TestSupport

namespace TestSupport {
// What main() does before and right after the application object exists: OpenGL for Qt Quick
// when a display is there, the web engine, LC_NUMERIC for libmpv.
void prepareApplication();
void afterApplication();
} // namespace TestSupport

// QTEST_MAIN for tests that show windows with video or web views.
#define ZELVANO_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::prepareApplication();                                                         \
        QGuiApplication app(argc, argv);                                                           \
        TestSupport::afterApplication();                                                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
