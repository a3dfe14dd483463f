#include "paced_link.h"

#include <algorithm>

namespace zelvano::ls {

PacedLink::PacedLink(int kilobitsPerSecond, QObject *parent)
    : QObject(parent)
    , m_bytesPerTick(std::max<qint64>(1, qint64(kilobitsPerSecond) * 1000 / 8 * tickMs / 1000))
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
    if (!m_timer.isActive())
        m_timer.start();
}

void PacedLink::tick()
{
    qint64 budget = m_bytesPerTick;
    while (budget > 0 && !m_waiting.empty()) {
        Pending &head = m_waiting.front();
        if (head.socket && head.socket->state() == QAbstractSocket::ConnectedState) {
            const qsizetype slice = std::min<qsizetype>(budget, head.bytes.size() - head.sent);
            head.socket->write(head.bytes.constData() + head.sent, slice);
            head.sent += slice;
            budget -= slice;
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
