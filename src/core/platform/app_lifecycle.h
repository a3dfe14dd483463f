#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// The application's lifecycle as a desktop sees it: it goes to the background when its window is
// minimised or hidden, not when it merely loses the focus (a picture-in-picture window keeps
// playing beside other applications).
class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] static bool isBackground(QWindow::Visibility visibility);

    // The window whose visibility tells the state; null detaches.
    void setWindow(QWindow *window);
    [[nodiscard]] bool inBackground() const { return m_background; }

Q_SIGNALS:
    void paused();
    void resumed();

private:
    void update(QWindow::Visibility visibility);

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_background = false;
};
