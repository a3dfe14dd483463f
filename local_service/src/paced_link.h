#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

namespace zelvano::ls {

// A link of so many kilobits a second shared by the answers that go through it, in the order
// they came: each answer's bytes leave in slices every tick, as a slow connection delivers them.
class PacedLink : public QObject
{
public:
    static constexpr int tickMs = 20;

    PacedLink(int kilobitsPerSecond, QObject *parent);

    // Writes `bytes` to the socket at the link's pace, after what is already waiting.
    void send(QTcpSocket *socket, QByteArray bytes);

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        qsizetype sent = 0;
    };

    void tick();

    qint64 m_bytesPerTick;
    std::deque<Pending> m_waiting;
    QTimer m_timer;
};

} // namespace zelvano::ls
