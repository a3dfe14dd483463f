/*
 * Sends bytes to sockets at a fixed rate by spending a byte budget that timer ticks refill. send()
 * queues a whole answer and wakes the timer; a tick writes from the front of the queue until the
 * budget or the queue runs out, and an empty queue stops the timer.
 */
#include "paced_link.h"

#include <algorithm>

namespace zelvano::ls {

PacedLink::PacedLink(int kilobitsPerSecond, QObject *parent)
    : QObject(parent)
    , m_bytesPerSecond(std::max<qint64>(1, qint64(kilobitsPerSecond) * 1000 / 8))
{
    m_timer.setInterval(tickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacedLink::tick);
}

void PacedLink::send(QTcpSocket *socket, QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    m_waiting.push_back({socket, std::move(bytes)});
    if (!m_timer.isActive()) {
        // An idle link starts afresh: no credit for the time nothing waited.
        m_budget = 0;
        m_sinceSlice.start();
        m_timer.start();
    }
}

qint64 PacedLink::carriedKbps() const
{
    // Bits per millisecond equal kilobits per second: 250000 bytes in 2000 ms give 1000.
    return m_busyMs > 0 ? m_carried * 8 / m_busyMs : 0;
}

void PacedLink::tick()
{
    const qint64 elapsedMs = std::min(m_sinceSlice.restart(), maxCatchUpMs);
    m_busyMs += elapsedMs;
    // At 1000 kbit/s, a 20 ms tick adds 125000 * 20 / 1000 = 2500 bytes.
    m_budget += double(m_bytesPerSecond) * double(elapsedMs) / 1000.0;
    while (m_budget >= 1 && !m_waiting.empty()) {
        Pending &head = m_waiting.front();
        if (head.socket && head.socket->state() == QAbstractSocket::ConnectedState) {
            const qsizetype slice
                = std::min<qsizetype>(qsizetype(m_budget), head.bytes.size() - head.sent);
            head.socket->write(head.bytes.constData() + head.sent, slice);
            head.sent += slice;
            m_carried += slice;
            m_budget -= double(slice);
            // Less than one byte of budget is left, so the rest waits.
            if (head.sent < head.bytes.size())
                break;
        }
        // Whole, or its connection is gone.
        m_waiting.pop_front();
    }
    if (m_waiting.empty())
        m_timer.stop();
}

} // namespace zelvano::ls
