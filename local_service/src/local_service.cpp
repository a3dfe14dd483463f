/*
 * Runs an HTTP server for the API, the payment and terms pages and the film media, all fed from
 * one data folder. start() opens the database, then the media store, then the listening socket;
 * stop() takes them down in a fixed order. A request enters handle(), which copies it into a
 * Request, may let a configured fault answer it, and otherwise passes it to route(). The page or
 * media code hands a Reply to a callback, at once or when a film or trailer is ready, and
 * writeReply() puts it on the socket. LocalServicePrivate holds the state these steps share.
 */
#include "http_util.h"
#include "local_service_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zelvano {

using namespace ls;

namespace ls {

// Returns the first header of that name, in whatever case it was sent. An absent header gives an
// empty array, just as an empty one does, so callers test for emptiness.
QByteArray Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// Percent codes are decoded here but a "+" stays a plus, unlike in parseFormBody().
QString Request::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

Reply Reply::text(int status, const QString &text)
{
    Reply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8();
    return r;
}

Reply Reply::html(int status, const QString &html)
{
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = html.toUtf8();
    return r;
}

// 303 tells the browser to fetch `location` with GET, even when the request being answered was a
// POST.
Reply Reply::seeOther(const QByteArray &location)
{
    Reply r;
    r.status = 303;
    r.headers.append({"Location", location});
    return r;
}

} // namespace ls

namespace {

// These strings are compared literally later on, for instance with "HEAD" in handle() and with
// "GET" in media_().
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// A code outside the list gets an empty phrase, and writeReply() then sends the number alone.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 421:
        return "Misdirected Request";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return QByteArray();
    }
}

// Writes the answer by hand so that any set of headers can be sent (HeaderList is an
// initializer_list in Qt 6.4). HEAD answers carry the headers only.
// The first segment of the paths the media store serves.
bool isMediaRoot(const QString &segment)
{
    // handle() asks this to choose which answers go through the paced link, and media_() to turn
    // other paths away, so a new media folder has to be added here for both.
    return segment == QLatin1String("images") || segment == QLatin1String("annonces")
        || segment == QLatin1String("events") || segment == QLatin1String("movies");
}

// Writes the answer; its body at the link's pace when it goes through one.
void writeReply(QHttpServerResponder &responder, const Reply &reply, bool headOnly, PacedLink *link)
{
    // The client may have left while the answer was being prepared or delayed.
    QTcpSocket *socket = responder.socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // writeStatusLine() only knows Qt's enum; build the line ourselves for any status.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status);
    const QByteArray reason = reasonPhrase(reply.status);
    if (!reason.isEmpty())
        head += ' ' + reason;
    head += "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // The length is that of the full body even when headOnly is set, because a HEAD answer
    // announces what GET would send.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (headOnly || reply.body.isEmpty())
        return;
    // The head has already gone straight to the socket, so the rate limit covers the body only.
    if (link)
        link->send(socket, reply.body);
    else
        socket->write(reply.body);
}

// Splits a decoded path at its slashes and fills `segments` only when it returns true. Because
// decoding came first, "%2e%2e" is seen here as ".." and "%2F" as a separator. Empty segments are
// refused too, so "/", "/images//a.jpg" and a trailing slash all fail, and an accepted path has at
// least one segment.
bool safeSegments(const QString &path, QStringList *segments)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString &s : parts) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")
            || s.contains(QLatin1Char('\\')) || s.contains(QChar(0))
            || s.contains(QLatin1Char(':'))) {
            return false;
        }
    }
    *segments = parts;
    return true;
}

} // namespace

// ---------------------------------------------------------------- LocalServicePrivate

LocalServicePrivate::LocalServicePrivate(LocalService *qq, const LocalServiceOptions &opts)
    : q(qq)
    , options(opts)
{
    dataDir = options.dataDir.isEmpty() ? LocalService::defaultDataDir() : options.dataDir;
}

LocalServicePrivate::~LocalServicePrivate() = default;

void LocalServicePrivate::handle(const QHttpServerRequest &request,
                                 QHttpServerResponder &&responder)
{
    Request req;
    req.method = methodName(request.method());
    req.path = request.url().path(QUrl::FullyDecoded);
    req.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    req.query = request.query();
    req.headers = request.headers();
    req.body = request.body();
    req.remote = request.remoteAddress();

    // The answer may come after this function has returned, and the std::function that carries it
    // must be copyable while the responder can only be moved. Sharing it also keeps it alive until
    // the last copy of `send` is gone.
    auto shared = std::make_shared<QHttpServerResponder>(std::move(responder));
    // Becomes null when the connection is destroyed, so a late answer can tell that there is
    // nobody left to write to.
    QPointer<QTcpSocket> socket = shared->socket();
    QElapsedTimer timer;
    timer.start();
    const bool log = options.logRequests;
    const QByteArray method = req.method;
    const QString path = req.path;
    const bool headOnly = req.method == "HEAD";
    // The path starts with a slash, so section 0 is empty and section 1 is the first folder:
    // "/movies/a/b.ts" gives "movies". API answers and pages are thus never slowed by the link,
    // and without a configured rate the pointer is null.
    const QPointer<PacedLink> paced
        = isMediaRoot(path.section(QLatin1Char('/'), 1, 1)) ? link.get() : nullptr;

    // Captures copies rather than `req`, which is local to handle(). The timer started when the
    // request arrived, so the logged time includes media preparation and any delay.
    auto send = [shared, socket, timer, log, method, path, headOnly, paced](Reply reply) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        writeReply(*shared, reply, headOnly, paced);
        if (log) {
            std::fprintf(stderr, "%s %s -> %d (%lld ms)\n", method.constData(), qPrintable(path),
                         reply.status, static_cast<long long>(timer.elapsed()));
            std::fflush(stderr);
        }
    };
    // The first matching fault wins, so the order of the list matters when patterns overlap.
    const auto fault = std::find_if(options.faults.cbegin(), options.faults.cend(),
                                    [&path](const Fault &f) { return f.matches(path); });
    // A Slow fault makes playFault() return false: the request is routed normally and only gets
    // the extra delay below.
    if (fault != options.faults.cend() && playFault(*fault, shared, send))
        return;
    QPointer<LocalService> guard(q);
    const int faultDelay = fault != options.faults.cend() ? fault->delayMs : 0;
    route(req, [this, guard, send, faultDelay](Reply reply) {
        // The general delay is read when the answer is ready, so setSlowDownMs() also affects
        // requests already under way. Both delays add up: 200 ms and a Slow fault of 500 ms hold
        // the answer for 700 ms. Once the service is destroyed, `guard` is null and the options
        // are not touched.
        const int delay = guard ? options.slowDownMs + faultDelay : 0;
        if (delay > 0)
            QTimer::singleShot(delay, guard.data(), [send, reply] { send(reply); });
        else
            send(std::move(reply));
    });
}

// Returns true when the fault has dealt with the request, so that handle() must not route it. The
// answers made here go out through `send` directly, without the slow-down.
bool LocalServicePrivate::playFault(const Fault &fault,
                                    const std::shared_ptr<QHttpServerResponder> &responder,
                                    const std::function<void(Reply)> &send)
{
    switch (fault.kind) {
    case Fault::Kind::Drop:
        // Cuts the connection at once, so the client sees it break instead of receiving a status.
        if (QTcpSocket *socket = responder->socket())
            socket->abort();
        return true;
    case Fault::Kind::Stall:
        // Holding the responder keeps the request open without an answer. It ends when setFaults()
        // aborts the connection or stop() clears the list.
        stalled.append(responder);
        return true;
    case Fault::Kind::Html502:
        send(Reply::html(502,
                         QStringLiteral("<html><head><title>502 Bad Gateway</title></head><body>"
                                        "<center><h1>502 Bad Gateway</h1></center><hr>"
                                        "<center>nginx</center></body></html>\n")));
        return true;
    case Fault::Kind::Json500: {
        Reply reply;
        reply.status = 500;
        reply.contentType = "application/json";
        reply.body = R"({"error":"Erreur interne du serveur"})";
        send(reply);
        return true;
    }
    case Fault::Kind::Slow:
        return false;
    }
    return false;
}

// A clock given in the options replaces the system time for code that asks here.
QDateTime LocalServicePrivate::now() const
{
    return options.clock ? options.clock() : QDateTime::currentDateTime();
}

// Accepts a request only if its Host header names this service, with the right port. The header is
// parsed as a URL so that "[::1]:8080" yields the host "::1", as listed in ownHosts, and anything
// beyond host and port, such as a path or user name, is refused.
bool LocalServicePrivate::isOwnHost(const Request &req) const
{
    const QByteArray host = req.header("host").trimmed();
    if (host.isEmpty())
        return false;
    const QUrl named(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
    // A Host without a port means port 80, so a plain "localhost" passes only when the service
    // listens on 80; on 8080 the client has to send "localhost:8080".
    return named.isValid() && named.path().isEmpty() && named.userInfo().isEmpty()
        && named.port(80) == port && ownHosts.contains(named.host().toLower());
}

// Picks the handler by path. Pages and the API call `done` before this returns, while media may
// call it later, so callers must not count on an answer being there afterwards.
void LocalServicePrivate::route(const Request &req, const Done &done)
{
    // Comes before any handler, so a request sent under a foreign host name reaches neither the
    // accounts nor the media.
    if (!isOwnHost(req)) {
        done(Reply::text(421, QStringLiteral("Hôte inconnu de ce service")));
        return;
    }
    static const QString apiPrefix = QStringLiteral("/api/php/Api.php/");
    if (req.path.startsWith(apiPrefix) || req.path == QLatin1String("/api/php/Api.php")) {
        done(api(req));
        return;
    }
    if (req.path == QLatin1String("/src/index.php")) {
        done(paymentPage(req));
        return;
    }
    if (req.path == QLatin1String("/src/merci.php")) {
        done(paymentSuccessPage(req));
        return;
    }
    if (req.path == QLatin1String("/cgu") || req.path == QLatin1String("/cgu/")) {
        // termsPage() is not given the request, so the method has to be checked here.
        done(req.method == "GET" || req.method == "HEAD"
                 ? termsPage()
                 : Reply::text(405, QStringLiteral("Méthode non autorisée")));
        return;
    }
    if (req.path == QLatin1String("/") || req.path.isEmpty()) {
        done(indexPage());
        return;
    }
    media_(req, done);
}

// Serves a file only after its name has been found in the database, or is the fixed logo. The path
// is judged before the method, so a POST to an unknown folder gets 404 and one to a media folder
// 405.
void LocalServicePrivate::media_(const Request &req, const Done &done)
{
    QStringList seg;
    if (!safeSegments(req.path, &seg)) {
        done(Reply::text(404, QStringLiteral("Fichier introuvable")));
        return;
    }
    if (!isMediaRoot(seg.first())) {
        done(Reply::text(404, QStringLiteral("Fichier introuvable")));
        return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        done(Reply::text(405, QStringLiteral("Méthode non autorisée")));
        return;
    }
    const Reply notFound = Reply::text(404, QStringLiteral("Fichier introuvable"));
    const Reply unavailable = Reply::text(
        503, QStringLiteral("Média indisponible : il n'a pas pu être préparé (ffmpeg)"));

    // /images/logo_zelvano.jpg and /images/<poster>
    if (seg.size() == 2 && seg[0] == QLatin1String("images")) {
        if (seg[1] == QLatin1String("logo_zelvano.jpg")) {
            done(bytesReply(req, media->logo(), "image/jpeg"));
            return;
        }
        const auto movie = db->movieByImage(seg[1]);
        done(movie ? bytesReply(req, media->poster(*movie), "image/jpeg") : notFound);
        return;
    }
    // /events/images/<image>, /events/annonces/<trailer>
    if (seg.size() == 3 && seg[0] == QLatin1String("events")) {
        if (seg[1] == QLatin1String("images")) {
            const auto event = db->eventByImage(seg[2]);
            done(event ? bytesReply(req, media->eventImage(*event), "image/jpeg") : notFound);
            return;
        }
        if (seg[1] == QLatin1String("annonces")) {
            if (!db->eventByAnnonce(seg[2])) {
                done(notFound);
                return;
            }
            // Events share the last trailer, whatever their id, whereas films get theirs from
            // trailerIndexFor().
            const int index = MediaStore::kTrailerCount - 1;
            // The request and `done` are captured by value because the callback can run after
            // media_() has returned. When stop() destroys the store, `media` is already null, so
            // the failing branch must not use it.
            media->ensureTrailer(index, [this, req, done, index, unavailable](bool ok) {
                done(ok ? fileReply(req, media->trailerFile(index)) : unavailable);
            });
            return;
        }
    }
    // /annonces/<trailer>
    if (seg.size() == 2 && seg[0] == QLatin1String("annonces")) {
        const auto movie = db->movieByAnnonce(seg[1]);
        if (!movie) {
            done(notFound);
            return;
        }
        const int index = MediaStore::trailerIndexFor(movie->id);
        media->ensureTrailer(index, [this, req, done, index, unavailable](bool ok) {
            done(ok ? fileReply(req, media->trailerFile(index)) : unavailable);
        });
        return;
    }
    // /movies/<folder>/<file...>
    if (seg.size() >= 3 && seg[0] == QLatin1String("movies")) {
        const auto movie = db->movieByStreamFolder(seg[1]);
        if (!movie) {
            done(notFound);
            return;
        }
        QString relative;
        // The film's own file name is an alias of the playlist: for a film with filename
        // "film.mp4", both "film.mp4" and "master.m3u8" in its folder give the playlist. Other
        // paths are kept as they are, so "a/b.ts" stays "a/b.ts" below the stream folder.
        if (seg.size() == 3
            && (seg[2] == movie->filename || seg[2] == QLatin1String("master.m3u8")))
            relative = QStringLiteral("master.m3u8");
        else
            relative = seg.mid(2).join(QLatin1Char('/'));
        const int index = MediaStore::streamIndexFor(movie->id);
        media->ensureStream(
            index, [this, req, done, index, relative, notFound, unavailable](bool ok) {
                if (!ok) {
                    done(unavailable);
                    return;
                }
                // Both paths are made canonical, with links and dots resolved, so that the prefix
                // test compares real locations.
                const QString root = QFileInfo(media->streamDir(index)).canonicalFilePath();
                const QFileInfo file(media->streamDir(index) + QLatin1Char('/') + relative);
                const QString canonical = file.canonicalFilePath();
                // canonicalFilePath() is empty for a missing file. The slash after `root` matters:
                // without it a folder "s1" would also accept files of a neighbour "s10".
                if (!file.isFile() || canonical.isEmpty()
                    || !canonical.startsWith(root + QLatin1Char('/'))) {
                    done(notFound);
                    return;
                }
                done(fileReply(req, canonical));
            });
        return;
    }
    done(notFound);
}

// Loads the whole file even for a range request, since bytesReply() cuts the range out of memory.
Reply LocalServicePrivate::fileReply(const Request &req, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Reply::text(404, QStringLiteral("Fichier introuvable"));
    return bytesReply(req, file.readAll(), contentTypeForFile(filePath));
}

// Answers with all the bytes or with the part named by the Range header. For 1000 bytes and
// "bytes=-200", the range is 800 to 999, so 200 bytes go out with status 206 and "Content-Range:
// bytes 800-999/1000".
Reply LocalServicePrivate::bytesReply(const Request &req, const QByteArray &bytes,
                                      const QByteArray &contentType)
{
    Reply r;
    r.contentType = contentType;
    r.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=3600")));
    ByteRange range;
    const qint64 size = bytes.size();
    switch (parseRange(req.header("range"), size, &range)) {
    case RangeResult::None:
        r.body = bytes;
        break;
    case RangeResult::Satisfiable:
        r.status = 206;
        // `last` is inclusive, hence the 1 added to the length.
        r.body = bytes.mid(range.first, range.last - range.first + 1);
        r.headers.append(qMakePair(QByteArray("Content-Range"),
                                   "bytes " + QByteArray::number(range.first) + '-'
                                       + QByteArray::number(range.last) + '/'
                                       + QByteArray::number(size)));
        break;
    case RangeResult::Unsatisfiable:
        r.status = 416;
        r.contentType.clear();
        r.headers.append(
            qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        break;
    }
    return r;
}

// ---------------------------------------------------------------- LocalService

LocalService::LocalService(const LocalServiceOptions &options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<LocalServicePrivate>(this, options))
{ }

LocalService::~LocalService()
{
    // Has to happen while `d` still exists, because callbacks run by stop() read the options
    // through it.
    stop();
}

QString LocalService::defaultDataDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/zelvano-local-service");
}

// Returns the bound port, or 0 with errorString() set. On a running service it changes nothing and
// returns the port in use, even if another was asked for. Port 0 lets the system choose a free
// one.
quint16 LocalService::start(quint16 port)
{
    if (d->server)
        return d->port;
    d->errorString.clear();
    // The accounts, their password hashes and session tokens live there: the owner's only.
    if (!QDir().mkpath(d->dataDir)
        || !QFile::setPermissions(
            d->dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        d->errorString = QStringLiteral("cannot create the data folder %1").arg(d->dataDir);
        return 0;
    }
    d->db = std::make_unique<ls::Database>();
    QString error;
    if (!d->db->open(d->dataDir + QStringLiteral("/zelvano.sqlite"), d->options.extraFilms,
                     &error)) {
        d->errorString = error;
        d->db.reset();
        return 0;
    }
    // The film lists never change while the service runs: build their JSON once now, so
    // that the first request of a benchmark is not the one that pays for it.
    for (const auto list : {ls::MovieList::All, ls::MovieList::Free, ls::MovieList::Rental,
                            ls::MovieList::Subscription})
        d->db->moviesJson(list);
    // Without a rate the link stays null, and writeReply() then hands bodies straight to the
    // socket.
    if (d->options.rateKbps > 0)
        d->link = std::make_unique<ls::PacedLink>(d->options.rateKbps, nullptr);
    d->media = std::make_unique<ls::MediaStore>(d->dataDir + QStringLiteral("/media"),
                                                d->options.shortStreams
                                                    ? ls::MediaStore::StreamLength::Short
                                                    : ls::MediaStore::StreamLength::Film);
    connect(d->media.get(), &ls::MediaStore::allJobsFinished, this, [this] {
        // Finished jobs may have failed, so readiness is checked separately. The null check covers
        // a signal sent while the store is being destroyed, when `d->media` has already been
        // emptied.
        if (d->media && d->media->allReady())
            Q_EMIT mediaReady();
    });

    d->server = std::make_unique<QHttpServer>();
    // Every request goes through one dispatcher: it owns method checks, token checks,
    // the slow-down and answers given later (media being made).
    d->server->setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            d->handle(request, std::move(responder));
        });
    const quint16 bound = d->server->listen(d->options.listenAddress, port);
    if (bound == 0) {
        d->errorString = QStringLiteral("cannot listen on %1:%2")
                             .arg(d->options.listenAddress.toString())
                             .arg(port);
        // The server pointer is what start() and isRunning() go by, so it must be cleared for a
        // later start() to try again.
        d->server.reset();
        d->media.reset();
        d->db.reset();
        return 0;
    }
    d->port = bound;
    // Filled before control returns to the event loop, which is what brings requests to
    // isOwnHost(). Names are kept in lower case because the comparison there lowers the requested
    // host.
    d->ownHosts = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};
    const QHostAddress listening = d->options.listenAddress;
    if (listening == QHostAddress::Any || listening == QHostAddress::AnyIPv4
        || listening == QHostAddress::AnyIPv6) {
        const auto addresses = QNetworkInterface::allAddresses();
        for (const QHostAddress &address : addresses)
            d->ownHosts.append(address.toString().section(QLatin1Char('%'), 0, 0).toLower());
        d->ownHosts.append(QSysInfo::machineHostName().toLower());
    } else {
        d->ownHosts.append(listening.toString().toLower());
    }
    // Without this, films and trailers are left to the ensure calls in media_(), and the first
    // request for one waits.
    if (d->options.prepareMedia)
        d->media->prepareAll();
    return bound;
}

// Can be called again on a stopped service, as the destructor does after an explicit stop(): the
// resets then find nothing. The order matters, since media callbacks still need the sockets and
// the options.
void LocalService::stop()
{
    if (!d)
        return;
    d->media.reset(); // answers waiting for media get a 503 while the sockets still exist
    d->stalled.clear();
    d->server.reset(); // closes the listening socket and the connections
    d->link.reset();
    if (d->db)
        d->db->close();
    // The null check above lets this run after a failed start(), which has already dropped the
    // database.
    d->db.reset();
    d->port = 0;
}

// Gives 0 when no rate was configured, as well as before start() and after stop().
qint64 LocalService::linkCarriedKbps() const
{
    return d->link ? d->link->carriedKbps() : 0;
}

bool LocalService::isRunning() const
{
    return d->server != nullptr;
}

quint16 LocalService::port() const
{
    return d->port;
}

QString LocalService::errorString() const
{
    return d->errorString;
}

QString LocalService::dataDir() const
{
    return d->dataDir;
}

// Uses the port that was really bound, so the address is useful only while the service runs.
QUrl LocalService::origin() const
{
    QHostAddress host = d->options.listenAddress;
    // A wildcard address is for listening and not for connecting, so the loopback address, which
    // is in ownHosts, stands in for it.
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6)
        host = QHostAddress(QHostAddress::LocalHost);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPort(d->port);
    return url;
}

QUrl LocalService::apiBaseUrl() const
{
    QUrl url = origin();
    // The final slash matters: a relative "x" resolves to "/api/php/Api.php/x", while without it
    // "Api.php" would be replaced. route() looks for the same prefix.
    url.setPath(QStringLiteral("/api/php/Api.php/"));
    return url;
}

QUrl LocalService::termsPageUrl() const
{
    QUrl url = origin();
    url.setPath(QStringLiteral("/cgu"));
    return url;
}

void LocalService::setPhpWarnings(bool on)
{
    d->options.phpWarnings = on;
}

void LocalService::setSlowDownMs(int ms)
{
    // A negative value would otherwise be subtracted from the delay of a Slow fault in handle().
    d->options.slowDownMs = std::max(0, ms);
}

// Replaces the whole list and also ends the requests that an earlier Stall fault left hanging,
// even if the new list stalls the same paths.
void LocalService::setFaults(const QList<Fault> &faults)
{
    d->options.faults = faults;
    // The list is emptied before the first abort, so code triggered by a closing connection does
    // not meet it half processed.
    for (const auto &responder : std::exchange(d->stalled, {})) {
        if (QTcpSocket *socket = responder->socket())
            socket->abort();
    }
}

// Reads "pattern=kind", for example "/movies/=slow:500" as a Slow fault of 500 ms on "/movies/".
// An empty pattern or an unknown kind gives nothing.
std::optional<Fault> Fault::parse(const QString &text)
{
    // The last "=" separates the two, so the pattern may contain one itself: "/a=b=drop" has the
    // pattern "/a=b".
    const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    Fault fault;
    fault.pattern = text.left(equals);
    const QString kind = text.mid(equals + 1);
    static const QHash<QString, Kind> kinds = {{QStringLiteral("drop"), Kind::Drop},
                                               {QStringLiteral("stall"), Kind::Stall},
                                               {QStringLiteral("html502"), Kind::Html502},
                                               {QStringLiteral("json500"), Kind::Json500}};
    if (const auto known = kinds.constFind(kind); known != kinds.cend()) {
        fault.kind = *known;
        return fault;
    }
    bool ok = false;
    // For a kind without "slow:", `ok` stays false and the text is refused below. "slow:" and
    // "slow:abc" fail in toInt(), "slow:-5" on its sign, while "slow:0" is accepted.
    fault.delayMs = kind.startsWith(QLatin1String("slow:")) ? kind.mid(5).toInt(&ok) : -1;
    if (!ok || fault.delayMs < 0)
        return std::nullopt;
    fault.kind = Kind::Slow;
    return fault;
}

// Unanchored, so the pattern may match any part of the path: "/movies/" fits "/movies/a/b.ts". A
// "*" does not cross a slash.
bool Fault::matches(const QString &path) const
{
    return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive,
                                            QRegularExpression::UnanchoredWildcardConversion)
        .match(path)
        .hasMatch();
}

// Runs a local event loop, so requests are still served while the caller waits. Returns false
// before start(), on timeout, or when a job ended without its media being ready.
bool LocalService::prepareMediaAndWait(int timeoutMs)
{
    if (!d->media)
        return false;
    if (d->media->allReady())
        return true;
    d->media->prepareAll();
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(d->media.get(), &ls::MediaStore::allJobsFinished, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    // The loop is entered only while work remains, since a finish signal sent before exec() would
    // be missed. It is entered again if the store is busy after a signal and time is left. The
    // store is tested each round because stop() may run inside the loop.
    while (d->media && d->media->busy() && timeout.isActive())
        loop.exec();
    return d->media && d->media->allReady();
}

} // namespace zelvano
