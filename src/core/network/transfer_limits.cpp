/*
 * Sets byte and time ceilings for different kinds of transfer and enforces them on a running
 * reply. The guard is a child of the reply and so goes with it. The announced length, the bytes
 * received and a one-shot timer all lead to refuse(), which keeps the first failure and aborts the
 * reply if it is still running. The caller reads failure() to tell such a refusal from an ordinary
 * network error.
 */
#include "transfer_limits.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

TransferLimits TransferLimits::api()
{
    return {apiBytes, std::chrono::minutes(2)};
}

TransferLimits TransferLimits::playlist()
{
    return {playlistBytes, std::chrono::minutes(1)};
}

TransferLimits TransferLimits::picture()
{
    return {pictureBytes, std::chrono::minutes(1)};
}

TransferLimits TransferLimits::segment()
{
    return {segmentBytes, std::chrono::minutes(10)};
}

TransferGuard::TransferGuard(QNetworkReply *reply, TransferLimits limits)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool ok = false;
        const qint64 announced
            = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // Without a readable length header, ok stays false and only the bytes received are
        // checked.
        if (ok)
            checkLength(announced);
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { checkLength(received); });
    // Arriving bytes never restart this timer, so a slow but steady transfer ends here too.
    auto *deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        refuse(Failure {QStringLiteral("Délai dépassé : ") + m_reply->url().toDisplayString()});
    });
    connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(m_limits.deadline);
}

void TransferGuard::checkLength(qint64 bytes)
{
    // The limit itself still passes: for a playlist, 4194304 bytes are accepted and 4194305
    // refused.
    if (bytes > m_limits.maxBytes)
        refuse(tooLong(m_limits.maxBytes, m_reply->url()));
}

Failure TransferGuard::tooLong(qint64 limit, const QUrl &url)
{
    return Failure {QStringLiteral("Réponse plus longue que prévu (%1 octets au plus) : %2")
                        .arg(limit)
                        .arg(url.toDisplayString())};
}

void TransferGuard::refuse(Failure failure)
{
    if (m_failure || !m_reply)
        return;
    // A body past its limit may have come whole before it was looked at: it is refused all the
    // same.
    m_failure = std::move(failure);
    if (!m_reply->isFinished())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}
