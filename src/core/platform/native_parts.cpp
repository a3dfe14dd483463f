/*
 * Prepares OpenGL and checks folders and the session bus at start-up, reporting a failure on
 * stderr instead of stopping. The shared context passes through two variables: a worker thread
 * fills sharedGraphics, and the other functions read it only after joining that thread.
 * startSharedGraphics() needs the application object, and finishSharedGraphics() must follow it. A
 * post routine drops the context as the application object goes.
 */
#include "native_parts.h"

#include "app_folders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>

#include <memory>
#include <thread>

// Qt's own setter of QOpenGLContext::globalShareContext(), exported but declared only in a
// private header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace NativeParts {

void report(const QString &part, const QString &reason)
{
    QTextStream(stderr) << "ZELVANO: " << part << " unavailable: " << reason << '\n';
}

namespace {

void requireFolder(const QString &part, const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        report(part, path.isEmpty() ? QStringLiteral("no such folder") : path);
}

std::thread sharedGraphicsMaker;
std::unique_ptr<QOpenGLContext> sharedGraphics;

void waitForSharedGraphics()
{
    // A thread can be joined only once, so the wait in the post routine returns at once after
    // finishSharedGraphics() has run.
    if (sharedGraphicsMaker.joinable())
        sharedGraphicsMaker.join();
}

// Runs as the application object goes, while the platform still stands.
void dropSharedGraphics()
{
    // The application may end before finishSharedGraphics() ran: the worker could still be writing
    // sharedGraphics, and a thread left joinable at exit would terminate the process.
    waitForSharedGraphics();
    // Unset before the context is deleted, so that Qt keeps no dangling pointer to it.
    if (QOpenGLContext::globalShareContext() == sharedGraphics.get())
        qt_gl_set_global_share_context(nullptr);
    sharedGraphics.reset();
}

} // namespace

void prepareGraphics()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void startSharedGraphics()
{
    QThread *guiThread = QCoreApplication::instance()->thread();
    sharedGraphicsMaker = std::thread([guiThread] {
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(QSurfaceFormat::defaultFormat());
        // sharedGraphics then stays null, which finishSharedGraphics() reports after the join.
        if (!context->create())
            return;
        // Both go with the application object on its thread, where they are deleted.
        context->shareGroup()->moveToThread(guiThread);
        // Done here because a QObject can be pushed to another thread only from the one it lives
        // in.
        context->moveToThread(guiThread);
        sharedGraphics = std::move(context);
    });
    qAddPostRoutine(dropSharedGraphics);
}

void finishSharedGraphics()
{
    waitForSharedGraphics();
    if (!sharedGraphics) {
        report(QStringLiteral("shared OpenGL context"), QStringLiteral("could not be made"));
        return;
    }
    qt_gl_set_global_share_context(sharedGraphics.get());
}

void registerAll()
{
    requireFolder(QStringLiteral("documents folder"),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    requireFolder(QStringLiteral("preference store"), AppFolders::config());
    requireFolder(QStringLiteral("image cache"), AppFolders::cache());
    requireFolder(QStringLiteral("offline copies"), AppFolders::data());
    if (!QDBusConnection::sessionBus().isConnected())
        report(QStringLiteral("screen wake lock"), QStringLiteral("no session bus"));
}

} // namespace NativeParts
