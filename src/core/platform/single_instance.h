#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

// One running application per desktop session. The first one started owns the session bus name
// `org.zelvano.Zelvano`; one started after it asks it to bring its window forward, and leaves:
// two would share the same preferences and offline copies. Without a session bus every start
// runs on its own.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zelvano.Zelvano")

public:
    static constexpr auto serviceName = "org.zelvano.Zelvano";
    static constexpr auto objectPath = "/org/zelvano/Zelvano";

    enum class Start {
        First, // this one runs
        AlreadyRunning, // the running one was asked to come forward
        NoBus // no session bus: this one runs, unguarded
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or hands the start over to the one that holds it.
    [[nodiscard]] Start claim();
    // The window brought forward when another start asks; a request that came before it is
    // answered now.
    void setWindow(QWindow *window);

public Q_SLOTS:
    // Called over the bus by a later start, with the desktop's activation token it was given
    // (empty when none), which lets the window take the focus.
    Q_SCRIPTABLE void Activate(const QString &activationToken);

Q_SIGNALS:
    void activated();

private:
    void raise();

    QDBusConnection m_bus;
    bool m_owner = false;
    bool m_pending = false;
    QPointer<QWindow> m_window;
};
