#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

namespace zelvano::ls {

// A link of so many kilobits a second shared by the answers that go through it, in the order
// they came: each answer's bytes leave in slices, as a slow connection delivers them. A slice
// carries what the link had time for since the last one, so a busy event loop that wakes it late
// slows nothing down (up to a quarter of a second late).
class PacedLink : public QObject
{
public:
    static constexpr int tickMs = 20;
    // Time owed to a late slice at most: a link held up longer than that has lost the rest.
    static constexpr qint64 maxCatchUpMs = 250;

    PacedLink(int kilobitsPerSecond, QObject *parent);

    // Writes `bytes` to the socket at the link's pace, after what is already waiting.
    void send(QTcpSocket *socket, QByteArray bytes);

    // What the link carried while it had bytes to send, in kilobits a second; 0 before it sent
    // any. Falls short of the rate it was given when its thread lags more than it can catch up.
    [[nodiscard]] qint64 carriedKbps() const;

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        qsizetype sent = 0;
    };

    void tick();

    qint64 m_bytesPerSecond;
    std::deque<Pending> m_waiting;
    QTimer m_timer;
    // Since the last slice; the bytes the link may still send, fractions of a byte included.
    QElapsedTimer m_sinceSlice;
    double m_budget = 0;
    // Bytes sent, and the time the link was busy in all.
    qint64 m_carried = 0;
    qint64 m_busyMs = 0;
};

} // namespace zelvano::ls
