#include "media_client.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <unistd.h>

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

std::optional<Failure> failureOf(const QNetworkReply &reply)
{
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
Result<ReplyHandle> startGet(QNetworkAccessManager &manager, const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Failure {QStringLiteral("Adresse refusée : ") + url.toDisplayString()};
    return ReplyHandle(manager.get(QNetworkRequest(url)));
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

QString MediaClient::partialName(const QString &target)
{
    return target + QStringLiteral(".part");
}

QCoro::Task<Result<QString>> MediaClient::getText(QUrl url, std::stop_token stop)
{
    Result<ReplyHandle> started = startGet(manager(), url);
    if (!started.ok())
        co_return started.failure();
    const ReplyHandle reply = std::move(started).value();
    co_await finished(reply.get(), stop);
    if (auto failure = failureOf(*reply))
        co_return *failure;
    co_return QString::fromUtf8(reply->readAll());
}

QCoro::Task<Result<qint64>> MediaClient::downloadToFile(QUrl url, QString target,
                                                        std::stop_token stop)
{
    const QString partial = partialName(target);
    QFile file(partial);
    // Network chunks are large: buffering them again in QFile would only add a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        co_return Failure {QStringLiteral("Impossible d'écrire ") + partial};
    const auto fail = [&file](Failure failure) {
        file.remove();
        return failure;
    };

    Result<ReplyHandle> started = startGet(manager(), url);
    if (!started.ok())
        co_return fail(started.failure());
    const ReplyHandle reply = std::move(started).value();

    qint64 written = 0;
    bool writeFailed = false;
    const auto drain = [&] {
        // An aborted reply is closed and has nothing more to give.
        if (writeFailed || !reply->isOpen())
            return;
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            abortSoon(reply.get());
            return;
        }
        written += chunk.size();
    };
    const QMetaObject::Connection streaming
        = QObject::connect(reply.get(), &QNetworkReply::readyRead, drain);
    co_await finished(reply.get(), stop);
    QObject::disconnect(streaming);
    drain();

    if (writeFailed)
        co_return fail(Failure {QStringLiteral("Impossible d'écrire ") + partial});
    if (auto failure = failureOf(*reply))
        co_return fail(*failure);
    if (const auto length = announcedLength(*reply); length && *length != written) {
        co_return fail(Failure {QStringLiteral("Transfert incomplet : %1 octets reçus sur %2 (%3)")
                                    .arg(written)
                                    .arg(*length)
                                    .arg(url.toDisplayString())});
    }
    // On disk before it carries its final name: a power cut must not leave a renamed empty file.
    if (!file.flush() || ::fdatasync(file.handle()) != 0)
        co_return fail(Failure {QStringLiteral("Impossible d'écrire ") + partial});
    file.close();
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0)
        co_return fail(Failure {QStringLiteral("Impossible d'écrire ") + target});
    co_return written;
}
