#include "media_client.h"

#include "web_origin.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

namespace {

// A reply resumes its awaiting coroutine from inside its own finished signal, and Qt still touches
// the reply after emitting it (abort() does), so it is never deleted on the spot.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, DeleteLater>;

// abort() finishes the reply synchronously, which would resume the coroutine from inside the
// readyRead handler that is still using the coroutine's frame: that abort waits for the event loop.
void abortSoon(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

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
    co_await finished(reply.get(), stop);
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
    const QMetaObject::Connection headers = QObject::connect(
        reply.get(), &QNetworkReply::metaDataChanged, [&] { waited = clock.nsecsElapsed(); });
    std::optional<Failure> refused;
    const auto drain = [&] {
        // An aborted reply is closed and has nothing more to give.
        if (refused || !reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        const qint64 limit = announcedLength(*reply).value_or(m_unannouncedLimit);
        if (written + chunk.size() > limit) {
            refused
                = Failure {QStringLiteral("Réponse plus longue que prévu (%1 octets au plus) : %2")
                               .arg(limit)
                               .arg(url.toDisplayString())};
        } else if (file.write(chunk) != chunk.size()) {
            refused = cannotWrite(partial);
        }
        if (refused) {
            abortSoon(reply.get());
            return;
        }
        written += chunk.size();
    };
    const QMetaObject::Connection streaming
        = QObject::connect(reply.get(), &QNetworkReply::readyRead, drain);
    co_await finished(reply.get(), stop);
    QObject::disconnect(streaming);
    QObject::disconnect(headers);
    drain();

    if (refused)
        co_return fail(*refused);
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
