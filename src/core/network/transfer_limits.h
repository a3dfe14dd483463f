#pragma once

#include "result.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QNetworkReply;
class QUrl;

// The most one transfer may bring and the longest it may take in all, whatever the server
// announces: a server that announces or sends more, or that keeps a transfer alive with a byte now
// and then, cannot fill the memory or the disk or hold a request for ever.
struct TransferLimits
{
    qint64 maxBytes = 0;
    std::chrono::milliseconds deadline {};

    // An answer of the service API.
    static constexpr qint64 apiBytes = qint64(64) << 20;
    // A playlist of the media store.
    static constexpr qint64 playlistBytes = qint64(4) << 20;
    // A poster or a picture.
    static constexpr qint64 pictureBytes = qint64(16) << 20;
    // One segment of a film (and never more than its announced length).
    static constexpr qint64 segmentBytes = qint64(256) << 20;

    [[nodiscard]] static TransferLimits api();
    [[nodiscard]] static TransferLimits playlist();
    [[nodiscard]] static TransferLimits picture();
    [[nodiscard]] static TransferLimits segment();
};

// Watches one reply for its limits: the length its headers announce and the bytes as they arrive
// against `maxBytes`, and the clock against `deadline`. A reply past either is aborted (from the
// event loop, as a coroutine may be resumed by its end) and failure() says why.
class TransferGuard : public QObject
{
public:
    TransferGuard(QNetworkReply *reply, TransferLimits limits);

    // Why the reply was ended, once it was.
    [[nodiscard]] const std::optional<Failure> &failure() const { return m_failure; }
    // Ends the reply with this failure (a check of the caller's own, such as the free space).
    void refuse(Failure failure);
    // The failure of a body longer than `limit` bytes.
    [[nodiscard]] static Failure tooLong(qint64 limit, const QUrl &url);

private:
    void checkLength(qint64 bytes);

    QPointer<QNetworkReply> m_reply;
    TransferLimits m_limits;
    std::optional<Failure> m_failure;
};
