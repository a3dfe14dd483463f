// ZELVANO local service: an in-process stand-in for the web service, the two media
// stores, the payment page and the terms page (see local_service/README.md).
#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zelvano {

// A fault the service plays on every request whose path matches `pattern`, a wildcard matched
// anywhere in the path ("getAllMovies", "/movies/*/240p/*"), for tests of how the client bears
// it: the connection closed without an answer, an answer that never comes, a proxy's HTML 502
// page, a JSON error with status 500, or the answer delayed by `delayMs`.
struct Fault
{
    enum class Kind { Drop, Stall, Html502, Json500, Slow };

    QString pattern;
    Kind kind = Kind::Drop;
    int delayMs = 0;

    // "PATTERN=drop", "=stall", "=html502", "=json500" or "=slow:MS"; nullopt otherwise.
    static std::optional<Fault> parse(const QString &text);
    [[nodiscard]] bool matches(const QString &path) const;
};

struct LocalServiceOptions
{
    // Folder that holds the SQLite file and the generated media. Empty: defaultDataDir().
    QString dataDir;
    // Every API answer starts with a PHP-style warning line, and JSON error bodies go out
    // with status 500 (exercises the client's tolerant reading).
    bool phpWarnings = false;
    // Every answer (API, media, pages) is delayed by this many milliseconds.
    int slowDownMs = 0;
    // Media answers (streams, trailers, pictures) share a link of this many kilobits a second,
    // their bytes delivered at that pace; 0: as fast as the machine goes.
    int rateKbps = 0;
    // true: start making the HLS streams and trailers with ffmpeg in the background right
    // after start(). false: start() does no media work at all; a media file is then made
    // the first time it is asked for (the request waits for it).
    bool prepareMedia = true;
    // The demo streams last 12 to 15 seconds instead of 16 minutes and more (for tests that need
    // them made fast). Both kinds are kept apart in the data folder.
    bool shortStreams = false;
    // Extra generated films added to the catalogue (for benchmarks); idempotent: the
    // catalogue ends up holding at least this many generated films.
    int extraFilms = 0;
    // Address to listen on; the default serves this machine only.
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    // Log each request on stderr (the executable turns it on with --verbose).
    bool logRequests = false;
    // Faults played on the matching requests; the first that matches wins.
    QList<Fault> faults;
    // PBKDF2-SHA256 rounds of the passwords set from now on. An account whose password was kept
    // with fewer has it kept again with these at its next sign-in. Tests lower it.
    int passwordIterations = 600000;
    // The time the limits on sign-in failures and on new accounts are counted in (empty: the
    // system's clock). Tests move it on instead of waiting.
    std::function<QDateTime()> clock;
};

class LocalServicePrivate;

// Usage in a test:
//   zelvano::LocalServiceOptions opts;
//   opts.dataDir = tempDir.path();
//   opts.prepareMedia = false;
//   zelvano::LocalService service(opts);
//   const quint16 port = service.start();   // 0 = any free port; returns 0 on failure
//   QVERIFY2(port != 0, qPrintable(service.errorString()));
//   QUrl api = service.apiBaseUrl();         // http://127.0.0.1:<port>/api/php/Api.php/
//   ...
//   service.stop();                          // or just destroy the object
// The server runs on the thread that owns the object (its event loop must run).
class LocalService : public QObject
{
    Q_OBJECT
public:
    explicit LocalService(const LocalServiceOptions &options = {}, QObject *parent = nullptr);
    ~LocalService() override;

    // Opens (and on first use creates and seeds) the database, then listens on `port`
    // (0 = a free port chosen by the system). Returns the port, or 0 on failure
    // (see errorString()). Calling start() on a running service returns its port.
    quint16 start(quint16 port = 0);
    // Stops listening and closes the database. start() may be called again afterwards.
    void stop();

    bool isRunning() const;
    quint16 port() const;
    QString errorString() const;
    QString dataDir() const;

    // "http://127.0.0.1:<port>" (the listen address; 127.0.0.1 when listening on "any").
    // It serves as apiOrigin, mediaSourceOrigin, mediaOutputOrigin and paymentOrigin.
    QUrl origin() const;
    QUrl apiBaseUrl() const; // origin + "/api/php/Api.php/"
    QUrl termsPageUrl() const; // origin + "/cgu"

    // What the media link carried while it had bytes to send, in kilobits a second (0 without a
    // rate, or before it sent anything since start()).
    qint64 linkCarriedKbps() const;

    void setPhpWarnings(bool on);
    void setSlowDownMs(int ms);
    // Replaces the faults; an empty list lifts them. Answers held by a stall are dropped then.
    void setFaults(const QList<Fault> &faults);

    // Makes every stream and trailer now (if not made yet) and waits for them, running a
    // local event loop. Returns true when all are ready. For tests that need media.
    bool prepareMediaAndWait(int timeoutMs = 120000);

    // The default data folder: <GenericDataLocation>/zelvano-local-service
    // (~/.local/share/zelvano-local-service on Linux).
    static QString defaultDataDir();

Q_SIGNALS:
    void mediaReady();

private:
    std::unique_ptr<LocalServicePrivate> d;
};

} // namespace zelvano
