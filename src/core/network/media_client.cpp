#include "media_client.h"

#include "web_origin.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

#include <cstdio>

namespace {

// A reply resumes its awaiting coroutine from inside its own finished signal, and Qt still touches
// the reply after emitting it (abort() does), so it is never deleted on the spot.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, DeleteLater>;

Failure cannotWrite(const QString &path)
{
    return Failure {QStringLiteral("Impossible d'écrire ") + path};
}

// `stopped`: the transfer was ended on purpose; otherwise a cancelled one ran out of time.
std::optional<Failure> failureOf(const QNetworkReply &reply, bool stopped)
{
    const bool cancelled = reply.error() == QNetworkReply::OperationCanceledError
        || reply.error() == QNetworkReply::TimeoutError;
    if (cancelled && !stopped)
        return Failure {QStringLiteral("Le serveur ne répond plus : ")
                        + reply.url().toDisplayString()};
    if (reply.error() != QNetworkReply::NoError)
        return Failure {reply.errorString()};
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        return Failure {QStringLiteral("Réponse HTTP %1 pour %2")
                            .arg(status)
                            .arg(reply.url().toDisplayString())};
    }
    return std::nullopt;
}

// The body length the server announced, when the bytes we count are the bytes it sent.
std::optional<qint64> announcedLength(const QNetworkReply &reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return std::nullopt;
    bool ok = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok ? std::optional(length) : std::nullopt;
}

// Playlist lines become addresses: only the web schemes may be asked for, never file: or data:.
Result<ReplyHandle> startGet(QNetworkAccessManager &manager, const QUrl &url,
                             std::chrono::milliseconds timeout)
{
    if (!WebOrigin::isWebAddress(url))
        return Failure {QStringLiteral("Adresse refusée : ") + url.toDisplayString()};
    QNetworkRequest request(url);
    // Nothing received for that long ends the transfer: a store that stops answering never
    // leaves a copy waiting for ever.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return ReplyHandle(manager.get(request));
}

// A stop aborts at once, so whoever asked for it (a cancel, a shutdown) finds the transfer ended
// and the awaiting coroutines run to their end before it returns.
QCoro::Task<> finished(QNetworkReply *reply, std::stop_token stop)
{
    const std::stop_callback onStop(stop, [reply] { reply->abort(); });
    co_await reply;
}

} // namespace

MediaClient::MediaClient() = default;
MediaClient::~MediaClient() = default;

QNetworkAccessManager &MediaClient::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

QCoro::Task<Result<QString>> MediaClient::getText(QUrl url, std::stop_token stop)
{
    Result<ReplyHandle> started = startGet(manager(), url, m_timeout);
    if (!started.ok())
        co_return started.failure();
    const ReplyHandle reply = std::move(started).value();
    const TransferGuard guard(reply.get(), m_textLimits);
    co_await finished(reply.get(), stop);
    if (guard.failure())
        co_return *guard.failure();
    if (auto failure = failureOf(*reply, stop.stop_requested()))
        co_return *failure;
    co_return QString::fromUtf8(reply->readAll());
}

QCoro::Task<Result<MediaClient::Saved>> MediaClient::downloadToFile(QUrl url, QString target,
                                                                    std::stop_token stop)
{
    QElapsedTimer clock;
    clock.start();
    // Where the body goes until it is whole.
    const QString partial = target + QStringLiteral(".part");
    QFile file(partial);
    // Network chunks are large: buffering them again in QFile would only add a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        co_return cannotWrite(partial);
    const auto fail = [&file](Failure failure) {
        file.remove();
        return failure;
    };

    Result<ReplyHandle> started = startGet(manager(), url, m_timeout);
    if (!started.ok())
        co_return fail(started.failure());
    const ReplyHandle reply = std::move(started).value();

    qint64 written = 0;
    qint64 waited = 0;
    // A segment is never longer than the file limit, nor than the server said.
    TransferGuard guard(reply.get(), m_fileLimits);
    const QMetaObject::Connection headers
        = QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
              waited = clock.nsecsElapsed();
              const auto length = announcedLength(*reply);
              if (length && *length > QStorageInfo(file.fileName()).bytesAvailable()) {
                  guard.refuse(
                      Failure {QStringLiteral("Espace disque insuffisant pour %1 octets : %2")
                                   .arg(*length)
                                   .arg(url.toDisplayString())});
              }
          });
    const auto drain = [&] {
        // An aborted reply is closed and has nothing more to give.
        if (guard.failure() || !reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        const qint64 limit = announcedLength(*reply).value_or(m_fileLimits.maxBytes);
        if (written + chunk.size() > limit) {
            guard.refuse(TransferGuard::tooLong(limit, url));
        } else if (file.write(chunk) != chunk.size()) {
            guard.refuse(cannotWrite(partial));
        } else {
            written += chunk.size();
        }
    };
    const QMetaObject::Connection streaming
        = QObject::connect(reply.get(), &QNetworkReply::readyRead, drain);
    co_await finished(reply.get(), stop);
    QObject::disconnect(streaming);
    QObject::disconnect(headers);
    drain();

    if (guard.failure())
        co_return fail(*guard.failure());
    if (auto failure = failureOf(*reply, stop.stop_requested()))
        co_return fail(*failure);
    if (const auto length = announcedLength(*reply); length && *length != written) {
        co_return fail(Failure {QStringLiteral("Transfert incomplet : %1 octets reçus sur %2 (%3)")
                                    .arg(written)
                                    .arg(*length)
                                    .arg(url.toDisplayString())});
    }
    // The rename is what makes the file count; it survives a crash or a kill of the process. No
    // fdatasync before it: that would halve the copy's throughput, to guard against a power cut
    // rather than a crash.
    file.close();
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0)
        co_return fail(cannotWrite(target));
    co_return Saved {written, std::chrono::nanoseconds(waited),
                     std::chrono::nanoseconds(clock.nsecsElapsed())};
}
