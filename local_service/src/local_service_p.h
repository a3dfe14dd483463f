// Internals of LocalService: request dispatch shared by the API, pages and media parts.
#pragma once

#include "attempt_limiter.h"
#include "database.h"
#include "media_store.h"
#include "paced_link.h"
#include "zelvano/local_service.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace zelvano {

namespace ls {

// What the handlers need of a request, copied out of the server's request object so that
// answers may be given later (slow-down, media being made).
struct Request
{
    QByteArray method; // "GET", "POST", "DELETE", "HEAD", ...
    QString path; // decoded path
    QByteArray rawPath; // path as sent (percent-encoded)
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remote; // the address the request came from

    QByteArray header(const QByteArray &name) const;
    QString queryValue(const QString &key) const;
};

struct Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Reply text(int status, const QString &text);
    static Reply html(int status, const QString &html);
    // 303 See Other to `location` (a path on this service, already percent-encoded).
    static Reply seeOther(const QByteArray &location);
};

using Done = std::function<void(Reply)>;

} // namespace ls

class LocalServicePrivate
{
public:
    explicit LocalServicePrivate(LocalService *q, const LocalServiceOptions &options);
    ~LocalServicePrivate();

    LocalService *q;
    LocalServiceOptions options;
    QString dataDir;
    QString errorString;
    std::unique_ptr<QHttpServer> server;
    std::unique_ptr<ls::Database> db;
    std::unique_ptr<ls::MediaStore> media;
    std::unique_ptr<ls::PacedLink> link; // when the media answers have a rate
    quint16 port = 0;
    // The names this service answers to in a request's Host (lower case, without the port):
    // the loopback names, and the address it listens on or, listening on every address, the
    // machine's addresses and name. Any other name is a page of another site that had its own
    // name resolved to this machine (DNS rebinding).
    QStringList ownHosts;
    // Sign-in failures per user name and per address, new accounts per address.
    ls::AttemptLimiter attempts;
    // Answers held back by a stall fault, until the faults change or the service stops.
    QList<std::shared_ptr<QHttpServerResponder>> stalled;

    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // The time of the attempt limits (options.clock, or the system's).
    QDateTime now() const;
    void route(const ls::Request &request, const ls::Done &done);
    // Whether the request's Host names this service on its own port.
    bool isOwnHost(const ls::Request &request) const;
    // Plays a fault in place of the answer; false when the answer still goes out (later).
    bool playFault(const Fault &fault, const std::shared_ptr<QHttpServerResponder> &responder,
                   const std::function<void(ls::Reply)> &send);

    // API (api.cpp)
    ls::Reply api(const ls::Request &request);

    // Pages (pages.cpp)
    // The payment page's ten parameters out of a query or form (empty when absent).
    static QHash<QString, QString> paymentFields(const QHash<QString, QString> &input);
    ls::Reply paymentPage(const ls::Request &request);
    ls::Reply paymentSuccessPage(const ls::Request &request);
    ls::Reply termsPage();
    ls::Reply indexPage();

    // Media (local_service.cpp)
    void media_(const ls::Request &request, const ls::Done &done);
    static ls::Reply fileReply(const ls::Request &request, const QString &filePath);
    static ls::Reply bytesReply(const ls::Request &request, const QByteArray &bytes,
                                const QByteArray &contentType);
};

} // namespace zelvano
