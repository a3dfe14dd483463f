// Contract tests of the local service: each endpoint answers the shape the client relies
// on, the bearer-token rule, the payment page, the media store. The server runs in this
// process on a free loopback port.
#include "zelvano/local_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// What both raw() and send() hand back: a copy of the reply that outlives the socket or network
// reply it came from. A status of 0 means no HTTP status was received, as after a timeout or a
// failed connection, so a comparison with an expected status fails plainly. The contentType and
// error fields are filled by send() alone; a test using raw() has to look in the headers.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;
    // Compares names without regard to case, since HTTP header names have none: header("location")
    // finds "Location". The first match wins, and a missing header gives an empty array, which
    // then fails the caller's comparison rather than stopping the test here.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
};

// The JSON part of an answer, cut the way the client does.
QJsonDocument extractJson(const QByteArray &text)
{
    // Whichever opening sign comes first decides what the JSON is. In [{"id":1}] the bracket is at
    // 0 and the brace at 1, so the text is taken as an array; in {"message":[1]} the brace comes
    // first, so it is an object.
    const qsizetype brace = text.indexOf('{');
    const qsizetype bracket = text.indexOf('[');
    qsizetype start = -1;
    if (brace >= 0 && (bracket < 0 || brace < bracket))
        start = brace;
    else
        start = bracket;
    // A null document is the answer for text without JSON. Its object() and array() are empty, so
    // callers can chain lookups without checking, and the failure shows up as a missing key or an
    // empty list.
    if (start < 0)
        return {};
    // The end is the last closing sign of the same kind as the start. Text around the JSON is cut
    // off this way, such as the HTML warning that phpWarningsMode() asks for; closing signs nested
    // inside do not end it early.
    const char close = text.at(start) == '{' ? '}' : ']';
    const qsizetype end = text.lastIndexOf(close);
    // Also covers a text with no closing sign, where lastIndexOf gives -1: an answer that was cut
    // short reads as no JSON at all.
    if (end < start)
        return {};
    return QJsonDocument::fromJson(text.mid(start, end - start + 1));
}

// Failed sign-ins: (the machine, 127.0.0.<machine>, the user name).
using Failures = QList<QPair<int, QString>>;

// Tells a whole number from a fractional one, which isDouble() alone does not: it is true for
// both. A number kept as an integer turns into a LongLong variant, one like 1.5 into a double, and
// a quoted "1" already fails isDouble().
bool isJsonInteger(const QJsonValue &v)
{
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

// The keys a film object must carry, both in the catalogue and in the list of rented films. The
// tests ask for the presence of the key, so a null value passes; the types are checked separately
// where they matter.
const QStringList kMovieKeys
    = {u"id"_s,       u"title"_s,    u"type"_s,      u"saison"_s, u"episode"_s,
       u"auteur"_s,   u"synopsis"_s, u"categorie"_s, u"prix"_s,   u"forfait"_s,
       u"filename"_s, u"annonce"_s,  u"image"_s};

} // namespace

// One service and one database serve nearly all the slots, which Qt Test runs in the order they
// are declared. Tokens, the clock and purchases therefore carry over from slot to slot: a new test
// that buys something for account 1 ahead of perUserAnswersHaveTheirShapes() would break its exact
// counts. Tests that need a clean slate register an account of their own, and two start a second
// service on another folder. Client and server share this thread, so waiting must keep the event
// loop running.
class TestLocalService : public QObject
{
    Q_OBJECT

private:
    // Declared ahead of m_service on purpose of destruction order: members go in reverse, so the
    // service and its open files are gone before the folder is deleted.
    QTemporaryDir m_dir;
    // Null until initTestCase() has run. The address helpers below dereference it, so they cannot
    // be used from a member initialiser or the constructor.
    std::unique_ptr<zelvano::LocalService> m_service;
    QNetworkAccessManager m_nam;
    // The session token issued to each account the test signed in or registered.
    QHash<qint64, QByteArray> m_tokens;
    // An account of its own, besides the demo account (id 1).
    qint64 m_other = 0;
    // The time the service counts sign-in failures and new accounts in.
    QDateTime m_now = QDateTime::currentDateTime();
    // The password rounds the service runs with: more than the demo accounts were kept with.
    static constexpr int kRounds = 4000;

    // A subfolder that the test does not create itself. The service has to make it, which is what
    // lets initTestCase() check the permissions it gives.
    [[nodiscard]] QString dataDir() const { return m_dir.filePath(u"donnees"_s); }

    // setPath() takes the path in its decoded form, so a "%" in it would go out as "%25" and "<"
    // is escaped. A test that needs its own escapes or dots on the wire has to write the request
    // by hand with raw().
    QUrl url(const QString &path, const QUrlQuery &query = {}) const
    {
        QUrl u = m_service->origin();
        u.setPath(path);
        if (!query.isEmpty())
            u.setQuery(query);
        return u;
    }

    // The endpoint is appended as it stands, so it may hold a further path segment:
    // "deleteAccount/1" addresses account 1.
    QUrl api(const QString &endpoint, const QUrlQuery &query = {}) const
    {
        return url(u"/api/php/Api.php/"_s + endpoint, query);
    }

    // The answer to a request written by hand (as sent: a URL class would resolve dots in the
    // path), from the loopback address `from` (127.0.0.2 and on stand for other machines; null:
    // any).
    Answer raw(const QByteArray &head, const QByteArray &body = {}, const QHostAddress &from = {})
    {
        // The server shares this thread: wait with the event loop running, never block.
        QTcpSocket socket;
        Answer a;
        if (!from.isNull() && !socket.bind(from)) {
            a.body = "cannot bind " + from.toString().toLatin1();
            return a;
        }
        QByteArray response;
        // The answer may arrive in several pieces cut anywhere, so they are joined here and the
        // test for completeness below looks at the whole of what has come so far.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [&] { response += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, m_service->port());
        // `head` is the request line plus optional headers without a final line break; the rest is
        // added here. The Host must name the service's real port, as another one is answered with
        // 421. Writing at once is fine, since the socket keeps the bytes until it is connected.
        socket.write(head + "\r\nHost: 127.0.0.1:" + QByteArray::number(m_service->port())
                     + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                     + body);
        // The answer is whole once its headers and the body they announce have come.
        const auto whole = [&] {
            // The blank line ends the headers and takes 4 bytes itself. With an announced length
            // of 5, the answer is whole once response.size() - end - 4 reaches 5.
            const qsizetype end = response.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            // The pattern starts at a line break so that it matches a header's name at the start
            // of its line, not the same words inside another header's value.
            static const QRegularExpression length(u"(?i)\r\ncontent-length: *(\\d+)"_s);
            const auto m = length.match(QString::fromLatin1(response.left(end)));
            // Without an announced length the headers alone count as the whole answer, so any body
            // that follows later could be missed.
            return response.size() - end - 4 >= (m.hasMatch() ? m.captured(1).toLongLong() : 0);
        };
        // After 60 seconds the bytes received so far are returned as the body and the status stays
        // 0, which makes the caller's check fail with something to read.
        if (!QTest::qWaitFor(whole, 60000)) {
            a.body = response;
            return a;
        }
        const qsizetype end = response.indexOf("\r\n\r\n");
        // Splitting at the line feed leaves a carriage return at the end of the lines, which
        // trimmed() takes off the header values below.
        const QList<QByteArray> lines = response.left(end).split('\n');
        // The status is the second word of the first line: "HTTP/1.1 404 Not Found" gives 404.
        // value() yields an empty word when there is none, hence 0 instead of an out-of-range
        // access on a malformed answer.
        a.status = lines.value(0).split(' ').value(1).toInt();
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            a.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        a.body = response.mid(end + 4);
        return a;
    }

    // A POST of a form to `endpoint` from `from`.
    Answer postFrom(const QHostAddress &from, const QString &endpoint,
                    const QList<QPair<QString, QString>> &fields)
    {
        // Goes through raw() because the network manager gives no choice of source address. The
        // head ends without a line break, as raw() expects, and the endpoint is percent-encoded
        // here since raw() sends it untouched.
        return raw("POST " + api(endpoint).path(QUrl::FullyEncoded).toLatin1()
                       + " HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded",
                   form(fields), from);
    }

    // Unlike signIn(), this leaves m_tokens alone: signing in as "demo" from another machine does
    // not replace the token the other tests go on using.
    Answer signInFrom(int host, const QString &username, const QString &password)
    {
        return postFrom(QHostAddress(0x7f000000u + quint32(host)), u"connectUser"_s,
                        {{u"username"_s, username}, {u"password"_s, password}});
    }

    // The password rounds the service keeps for `username`.
    int roundsOf(const QString &username)
    {
        // Stays 0 when the file cannot be opened or no such account exists, a value that no
        // comparison in the tests expects.
        int rounds = 0;
        {
            // The connection and its query live in this inner block so that they are destroyed
            // before removeDatabase(), which otherwise warns that the connection is still in use.
            // The name sets this connection apart from those the service has open in the same
            // process.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lecture"_s);
            db.setDatabaseName(QDir(dataDir()).filePath(u"zelvano.sqlite"_s));
            // The service has the same file open while this runs; reading it without the right to
            // write keeps the look from changing what is being tested.
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(u"SELECT password_iterations FROM accounts WHERE username = ?"_s);
                q.addBindValue(username);
                if (q.exec() && q.next())
                    rounds = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(u"lecture"_s);
        return rounds;
    }

    // `account`: the request carries the token issued to that account (none for 0).
    Answer send(const QByteArray &verb, const QUrl &target, const QByteArray &body = {},
                qint64 account = 0, const QList<QPair<QByteArray, QByteArray>> &extraHeaders = {})
    {
        // The common way out for requests made through the network manager. It blocks the calling
        // test but not the thread's events, then copies what the tests need out of the reply.
        QNetworkRequest request(target);
        // Redirects are handed back rather than followed, so payThroughPage() can see the 303 and
        // its Location for itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // An account for which no token was kept sends "Bearer " with nothing after it, which is
        // not the same request as one with no Authorization header at all.
        if (account > 0)
            request.setRawHeader("Authorization", "Bearer " + m_tokens.value(account));
        // Set after the token, so an extra header of the same name replaces it. The tests also use
        // this to send a Host other than the address connected to.
        for (const auto &h : extraHeaders)
            request.setRawHeader(h.first, h.second);
        if (verb == "POST")
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "application/x-www-form-urlencoded");
        QNetworkReply *reply = m_nam.sendCustomRequest(request, verb, body);
        // The service answers from this same thread, so it is this nested loop that lets it accept
        // the connection and reply. A blocking wait here would hang until the time ran out.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Bounds the wait to a minute. The loop is the timer's context, so the pending call is
        // dropped when the function returns earlier. On a timeout the reply has no status
        // attribute and the answer's status is 0.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.error = reply->error();
        a.headers = reply->rawHeaderPairs();
        // Everything has been copied by now. Deletion is put off to the event loop, as a reply
        // should not be deleted from within its own signals.
        reply->deleteLater();
        return a;
    }

    Answer get(const QUrl &target, qint64 account = 0) { return send("GET", target, {}, account); }

    // A form body whose values are percent-encoded with "+" and "&" escaped too.
    static QByteArray form(const QList<QPair<QString, QString>> &fields)
    {
        // toPercentEncoding() leaves just letters, digits and "-._~" as they are and writes the
        // rest as UTF-8 bytes. "1+1" becomes "1%2B1" and "é" becomes "%C3%A9"; a bare "+" would be
        // read back as a space and a bare "&" would start a new field.
        QByteArray body;
        for (const auto &f : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
        }
        return body;
    }

    Answer post(const QString &endpoint, const QList<QPair<QString, QString>> &fields,
                qint64 account = 0)
    {
        return send("POST", api(endpoint), form(fields), account);
    }

    // The account's id from a sign-in or registration answer; its token is kept for later calls.
    qint64 openSession(const Answer &answer)
    {
        // On success "message" holds the account id as a number. On a refusal the key is missing,
        // toInteger() gives 0 and no token is stored, so callers check that the id is above 0. A
        // second sign-in replaces the token kept for that account, although the earlier session
        // may still be open on the service.
        const QJsonObject o = extractJson(answer.body).object();
        const qint64 id = o.value(u"message"_s).toInteger();
        if (id > 0)
            m_tokens.insert(id, o.value(u"token"_s).toString().toLatin1());
        return id;
    }

    qint64 signIn(const QString &username, const QString &password)
    {
        return openSession(
            post(u"connectUser"_s, {{u"username"_s, username}, {u"password"_s, password}}));
    }

    // Moves the shared clock on before registering, since these accounts come from the same
    // loopback address and would otherwise count together toward the limit that
    // newAccountFloodsAreHeldBack() checks. The time a test sees in m_now therefore depends on how
    // many accounts were made before it.
    qint64 registerAccount(const QString &username, const QString &password = u"secret123"_s)
    {
        // A quarter of an hour apart, as no flood of new accounts.
        m_now = m_now.addSecs(16 * 60);
        const Answer a = post(u"newAccount"_s,
                              {{u"username"_s, username},
                               {u"password"_s, password},
                               {u"contact"_s, u"+221 70 000 00 00"_s},
                               {u"email"_s, username.toLower().remove(u' ') + u"@exemple.sn"_s}});
        return openSession(a);
    }

    // Reads the form as text, tied to the exact order of attributes and spacing the page writes; a
    // change of that markup gives an empty result and the payment then fails. Values may be empty,
    // and are returned as they stand in the HTML, without turning entities back into characters.
    static QHash<QString, QString> hiddenFields(const QString &html)
    {
        QHash<QString, QString> fields;
        static const QRegularExpression re(
            uR"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re"_s);
        auto it = re.globalMatch(html);
        while (it.hasNext()) {
            const auto m = it.next();
            fields.insert(m.captured(1), m.captured(2));
        }
        return fields;
    }

    // The history of subscriptions and their payments of account `id`.
    QJsonArray subscriptionHistory(qint64 id)
    {
        // Sent with the account's own token, as the endpoint demands. The newest subscription
        // comes first, which callers count on when they take first() as the current one. A refusal
        // gives an empty array.
        return extractJson(get(api(u"getSubscriptionsWithPaymentsByUser"_s,
                                   QUrlQuery {{u"id_compte"_s, QString::number(id)}}),
                               id)
                               .body)
            .array();
    }

    // The code of a payment intent for the payment page's `query`, asked for with the token of
    // the query's account; empty when refused.
    QString intentFor(const QString &query)
    {
        // The query is taken apart and sent again as a form, so the intent is asked for with
        // exactly the values the page will later be given.
        QList<QPair<QString, QString>> fields;
        // Decoded fully because form() encodes again. Left as they are, values like "%3Cscript%3E"
        // would reach the service escaped twice.
        const auto items = QUrlQuery(query).queryItems(QUrl::FullyDecoded);
        qint64 account = 0;
        for (const auto &item : items) {
            fields.append(item);
            // The account in the query also chooses the token. With "id_compte=1" the request
            // carries account 1's token; with "id_compte=0", or none, it carries no token and is
            // refused.
            if (item.first == u"id_compte"_s)
                account = item.second.toLongLong();
        }
        return extractJson(post(u"newPaymentIntent"_s, fields, account).body)
            .object()
            .value(u"message"_s)
            .toString();
    }

    // The payment page's address for `query` with the code of a new intent for it.
    QUrl pageWithIntent(const QString &query)
    {
        // Each call asks for a fresh intent, so two pages for the same query hold different codes.
        // When the intent is refused the code is empty and the page is still asked for, which lets
        // the tests of bad requests see the page's own refusal.
        return QUrl(url(u"/src/index.php"_s).toString() + u"?"_s + query + u"&code="_s
                    + intentFor(query));
    }

    // "Payer" pressed on the page: the form posted from the page's own origin.
    Answer postFromPage(const QByteArray &body)
    {
        // The Origin header is what a browser would add for a form on this page. Without it, and
        // without a Referer, the service answers 403 and records nothing.
        return send("POST", url(u"/src/index.php"_s), body, 0,
                    {{"Origin", m_service->origin().toString().toLatin1()}});
    }

    // GET the payment page for `query` (with an intent), check it, then press "Payer" (POST the
    // form back) and follow the 303 to the success page, whose address goes to `successPage`.
    QString payThroughPage(const QString &query, const QString &expectedText,
                           QUrl *successPage = nullptr)
    {
        // Problems come back as text in place of the success page, because the QVERIFY macros
        // return without a value and do not compile in a function that returns a string. Callers
        // look for "Paiement réussi" in the result and print it when it is not there.
        const Answer page = get(pageWithIntent(query));
        const QString html = QString::fromUtf8(page.body);
        if (page.status != 200 || !html.contains(expectedText)
            || !html.contains(u">Payer</button>"_s))
            return u"payment page not shown: "_s + QString::number(page.status) + u" "_s + html;
        // The form is rebuilt from the fields the page itself wrote, so what is paid is what the
        // page showed, not the query the test started from. The means of payment is the one value
        // added, as the user's choice.
        QList<QPair<QString, QString>> fields;
        const auto hidden = hiddenFields(html);
        for (auto it = hidden.begin(); it != hidden.end(); ++it)
            fields.append({it.key(), it.value()});
        fields.append({u"mode_paiement"_s, u"Wave"_s});
        const Answer done = postFromPage(form(fields));
        // The Location may be a bare path; resolving it against the origin gives a full address
        // either way. It is read as already encoded so that its escapes are not escaped again.
        const QUrl location
            = m_service->origin().resolved(QUrl::fromEncoded(done.header("location")));
        if (done.status != 303 || location.path() != u"/src/merci.php"_s)
            return u"no redirect to the success page: "_s + QString::number(done.status) + u" "_s
                + QString::fromUtf8(done.body);
        // Written just when the payment went through. After a failure the caller's address is
        // still empty.
        if (successPage)
            *successPage = location;
        return QString::fromUtf8(get(location).body);
    }

private Q_SLOTS:
    // A failure in here makes Qt Test skip the test functions, so what they all depend on is
    // checked at this point: a running service, the demo account with id 1 and a second account.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        zelvano::LocalServiceOptions options;
        options.dataDir = dataDir();
        // Nothing is rendered ahead of time, which keeps the start short;
        // streamsAndTrailersAreServed() shows that media are then made when first asked for.
        options.prepareMedia = false;
        options.shortStreams = true;
        options.passwordIterations = kRounds;
        // The service asks for the time through this function at the moment it needs it, so a test
        // moves minutes forward by changing m_now and has nothing to wait for.
        options.clock = [this] { return m_now; };
        m_service = std::make_unique<zelvano::LocalService>(options);
        QElapsedTimer timer;
        timer.start();
        // Port 0 lets the system choose a free one, so runs side by side do not collide. A return
        // value of 0 means the start failed.
        const quint16 port = m_service->start(0);
        QVERIFY2(port != 0, qPrintable(m_service->errorString()));
        QCOMPARE(m_service->port(), port);
        QCOMPARE(m_service->origin().toString(), u"http://127.0.0.1:%1"_s.arg(port));
        QCOMPARE(m_service->apiBaseUrl().toString(),
                 u"http://127.0.0.1:%1/api/php/Api.php/"_s.arg(port));
        qInfo("started on a fresh folder in %lld ms", static_cast<long long>(timer.elapsed()));
        // Accounts and tokens live there: a folder of the owner's only.
        QCOMPARE(QFileInfo(dataDir()).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(signIn(u"demo"_s, u"demo123"_s), 1);
        m_other = registerAccount(u"Autre compte"_s);
        QVERIFY(m_other > 1);
    }

    void cleanupTestCase()
    {
        m_service->stop();
        QVERIFY(!m_service->isRunning());
    }

    // Checks types as well as presence, because a client reading a number where text is sent would
    // go wrong without any error from the service.
    void allMoviesIsABareArrayOfFullFilmObjects()
    {
        const Answer a = get(api(u"getAllMovies"_s));
        QCOMPARE(a.status, 200);
        QVERIFY(a.contentType.startsWith("application/json"));
        const QJsonDocument doc = extractJson(a.body);
        QVERIFY(doc.isArray());
        const QJsonArray films = doc.array();
        QVERIFY2(films.size() >= 40, qPrintable(QString::number(films.size())));
        QSet<QString> tiers;
        QSet<QString> seriesTitles;
        bool seasonZero = false;
        for (const QJsonValue &v : films) {
            const QJsonObject m = v.toObject();
            for (const QString &key : kMovieKeys)
                QVERIFY2(m.contains(key), qPrintable(key));
            QVERIFY(isJsonInteger(m.value(u"id"_s)));
            QVERIFY(m.value(u"prix"_s).isDouble());
            QVERIFY(m.value(u"title"_s).isString());
            QVERIFY(m.value(u"filename"_s).toString().endsWith(u".m3u8"_s));
            const QString forfait = m.value(u"forfait"_s).toString();
            // Rental labels are recognised by the word "location" in any case and gathered under
            // one name, so their full wording is free. The other tiers go in as written and must
            // match the set compared at the end letter for letter.
            if (forfait.toLower().contains(u"location"_s)) {
                tiers.insert(u"location"_s);
                QVERIFY(m.value(u"prix"_s).toDouble() > 0);
            } else {
                tiers.insert(forfait);
            }
            const QString type = m.value(u"type"_s).toString();
            QVERIFY(type == u"Film"_s || type == u"Série"_s);
            if (type == u"Série"_s) {
                seriesTitles.insert(m.value(u"title"_s).toString());
                // Season and episode are text even when they look like numbers, so season zero is
                // compared with "0" below.
                QVERIFY(m.value(u"saison"_s).isString());
                QVERIFY(m.value(u"episode"_s).isString());
                seasonZero = seasonZero || m.value(u"saison"_s).toString() == u"0"_s;
            }
        }
        // An equal set works both ways: a tier with no film fails, and so does a film with a tier
        // that is not listed here.
        QCOMPARE(tiers,
                 (QSet<QString> {u"Gratuit"_s, u"CLASSIQUE"_s, u"PREMIUM"_s, u"location"_s}));
        QVERIFY(seriesTitles.size() >= 3);
        QVERIFY(seasonZero);
    }

    void catalogueListsHaveTheirShapes()
    {
        // The free films come wrapped in an object under "message", while the rental and
        // subscription lists below are bare arrays. The difference is part of what is being
        // checked.
        const QJsonDocument free = extractJson(get(api(u"getFreeMovies"_s)).body);
        QVERIFY(free.isObject());
        const QJsonArray freeList = free.object().value(u"message"_s).toArray();
        QVERIFY(!freeList.isEmpty());
        for (const QJsonValue &v : freeList)
            QVERIFY(v.toObject().value(u"forfait"_s).toString().toLower().contains(u"gratuit"_s));

        const QJsonDocument rental = extractJson(get(api(u"getMoviesForRental"_s)).body);
        QVERIFY(rental.isArray());
        QVERIFY(!rental.array().isEmpty());
        for (const QJsonValue &v : rental.array())
            QVERIFY(v.toObject().value(u"forfait"_s).toString().toLower().contains(u"location"_s));

        const QJsonDocument subs = extractJson(get(api(u"getMoviesForSubscription"_s)).body);
        QVERIFY(subs.isArray());
        QVERIFY(!subs.array().isEmpty());
        for (const QJsonValue &v : subs.array()) {
            const QString f = v.toObject().value(u"forfait"_s).toString();
            QVERIFY(f.contains(u"CLASSIQUE"_s) || f.contains(u"PREMIUM"_s));
        }
    }

    void eventsNotificationsAndPricesHaveTheirShapes()
    {
        const QJsonObject events = extractJson(get(api(u"getAllEvenement"_s)).body).object();
        const QJsonArray list = events.value(u"message"_s).toArray();
        QVERIFY(list.size() >= 4);
        bool past = false;
        bool future = false;
        for (const QJsonValue &v : list) {
            const QJsonObject e = v.toObject();
            for (const QString &key : {u"id"_s, u"date"_s, u"lieu"_s, u"title"_s, u"content"_s,
                                       u"price"_s, u"total"_s, u"image"_s, u"annonce"_s})
                QVERIFY2(e.contains(key), qPrintable(key));
            QVERIFY(isJsonInteger(e.value(u"id"_s)));
            QVERIFY(isJsonInteger(e.value(u"total"_s)));
            // The text has no time zone, so it is read as local time and compared with the local
            // clock below.
            const QDateTime when
                = QDateTime::fromString(e.value(u"date"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
            QVERIFY(when.isValid());
            (when < QDateTime::currentDateTime() ? past : future) = true;
        }
        // Needs an event on both sides of the present. The demo dates are set relative to the
        // first start, so this does not wear out as time goes by.
        QVERIFY(past);
        QVERIFY(future);

        const QJsonArray notes = extractJson(get(api(u"getAllNotification"_s)).body)
                                     .object()
                                     .value(u"message"_s)
                                     .toArray();
        QVERIFY(notes.size() >= 3);
        for (const QJsonValue &v : notes) {
            const QJsonObject n = v.toObject();
            QVERIFY(n.value(u"title"_s).isString());
            QVERIFY(n.value(u"content"_s).isString());
            QVERIFY(n.contains(u"date"_s));
        }

        const QJsonObject amounts = extractJson(get(api(u"getAmounts"_s)).body).object();
        // These are the prices of 30 days. The amounts in the upgrade tests further down are
        // worked out from them and would have to change along with them.
        QCOMPARE(amounts.value(u"data"_s).toObject().value(u"classique"_s).toDouble(), 2500.0);
        QCOMPARE(amounts.value(u"data"_s).toObject().value(u"premium"_s).toDouble(), 5000.0);
    }

    void likesAndViewsAreArraysAndGrow()
    {
        // The sizes before the posts are the baseline, as the demo data already holds likes and
        // views and their number is not fixed here.
        const QJsonArray likes = extractJson(get(api(u"getLikesData"_s)).body).array();
        const QJsonArray views = extractJson(get(api(u"getViewsData"_s)).body).array();
        QVERIFY(!likes.isEmpty());
        QVERIFY(!views.isEmpty());
        QVERIFY(isJsonInteger(likes.first().toObject().value(u"id_movie"_s)));
        QVERIFY(views.first().toObject().contains(u"duree"_s));

        // Sent by the demo account (id 1) with its own token.
        const Answer like
            = post(u"newLike"_s,
                   {{u"rate"_s, u"5"_s}, {u"id_movie"_s, u"7"_s}, {u"id_compte"_s, u"1"_s}}, 1);
        QVERIFY2(extractJson(like.body).object().contains(u"message"_s), like.body.constData());
        const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const Answer view = post(u"newView"_s,
                                 {{u"duree"_s, u"905"_s},
                                  {u"date"_s, now},
                                  {u"id_movie"_s, u"7"_s},
                                  {u"id_compte"_s, u"1"_s}},
                                 1);
        QVERIFY2(extractJson(view.body).object().contains(u"message"_s), view.body.constData());
        QCOMPARE(extractJson(get(api(u"getLikesData"_s)).body).array().size(), likes.size() + 1);
        const QJsonArray views2 = extractJson(get(api(u"getViewsData"_s)).body).array();
        QCOMPARE(views2.size(), views.size() + 1);
        // New views are appended, so the one just sent is the last. The time sent comes back
        // character for character, and the duration sent as text comes back as a number.
        const QJsonObject last = views2.last().toObject();
        QCOMPARE(last.value(u"date"_s).toString(), now);
        QCOMPARE(last.value(u"duree"_s).toInteger(), 905);

        // A view of a local file is reported under film 0.
        const Answer local = post(u"newView"_s,
                                  {{u"duree"_s, u"0"_s},
                                   {u"date"_s, now},
                                   {u"id_movie"_s, u"0"_s},
                                   {u"id_compte"_s, u"1"_s}},
                                  1);
        QVERIFY(extractJson(local.body).object().contains(u"message"_s));
    }

    void signInAndRegistration()
    {
        // Posted directly instead of through signIn(), so the type of "message" can be checked
        // too. The token of this extra session is not kept, and the earlier one stays in use.
        const QJsonObject ok
            = extractJson(post(u"connectUser"_s,
                               {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}})
                              .body)
                  .object();
        QVERIFY(isJsonInteger(ok.value(u"message"_s)));
        QCOMPARE(ok.value(u"message"_s).toInteger(), 1);

        const QJsonObject bad
            = extractJson(
                  post(u"connectUser"_s, {{u"username"_s, u"demo"_s}, {u"password"_s, u"faux"_s}})
                      .body)
                  .object();
        // The absence of "message" is what openSession() relies on to tell a refusal from a
        // success.
        QVERIFY(!bad.contains(u"message"_s));
        QVERIFY(!bad.value(u"error"_s).toString().isEmpty());

        // Values with "&", "=", "+", spaces and accents arrive intact.
        const QString username = u"Kéré & Fils = 1+1"_s;
        const QString password = u"mot de passe+&=é"_s;
        const qint64 id = registerAccount(username, password);
        QVERIFY(id > 1);
        const QJsonObject again
            = extractJson(
                  post(u"connectUser"_s, {{u"username"_s, username}, {u"password"_s, password}})
                      .body)
                  .object();
        QCOMPARE(again.value(u"message"_s).toInteger(), id);
        const QJsonArray data
            = extractJson(
                  get(api(u"getAccountData"_s, QUrlQuery {{u"id"_s, QString::number(id)}}), id)
                      .body)
                  .array();
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.first().toObject().value(u"username"_s).toString(), username);
        QCOMPARE(data.first().toObject().value(u"contact"_s).toString(), u"+221 70 000 00 00"_s);

        // The name alone decides here: the contact and the email differ from the first
        // registration, and the name is still refused as taken.
        const QJsonObject dup = extractJson(post(u"newAccount"_s,
                                                 {{u"username"_s, username},
                                                  {u"password"_s, password},
                                                  {u"contact"_s, u"x"_s},
                                                  {u"email"_s, u"a@b.sn"_s}})
                                                .body)
                                    .object();
        QVERIFY(!dup.value(u"error"_s).toString().isEmpty());

        // The user name and the email must belong together: the same name with another address is
        // refused below.
        const QJsonObject forgot
            = extractJson(post(u"getForgotPassword"_s,
                               {{u"username"_s, u"demo"_s}, {u"email"_s, u"demo@zelvano.test"_s}})
                              .body)
                  .object();
        QVERIFY(!forgot.contains(u"error"_s));
        const QJsonObject forgotBad
            = extractJson(post(u"getForgotPassword"_s,
                               {{u"username"_s, u"demo"_s}, {u"email"_s, u"autre@zelvano.test"_s}})
                              .body)
                  .object();
        QVERIFY(forgotBad.contains(u"error"_s));
    }

    // Sign-in failures from five machines for one user name, or from one machine for five user
    // names: the next sign-in, even with the right password, is held back, before any hashing.
    void guessingIsHeldBack_data()
    {
        QTest::addColumn<Failures>("failures");
        QTest::addColumn<int>("machine");
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        // The failures are spread over five machines so that no machine reaches a limit of its
        // own. The spellings "DEMO" and "demo " must count toward "demo", otherwise this row would
        // have three failures and the sign-in would pass.
        const Failures oneName
            = {{2, u"demo"_s}, {3, u"DEMO"_s}, {4, u"demo "_s}, {5, u"demo"_s}, {6, u"demo"_s}};
        QTest::newRow("one name, five machines") << oneName << 7 << u"demo"_s << 429;
        // Dropping the first entry leaves four failures, one below the limit, so the right
        // password still works.
        QTest::newRow("one name, four failures") << oneName.mid(1) << 7 << u"demo"_s << 200;
        // The reverse case: five different names, one failure each, from machine 8. Only the count
        // for the machine can reach the limit.
        const Failures oneMachine
            = {{8, u"awa"_s}, {8, u"binta"_s}, {8, u"cheikh"_s}, {8, u"demo"_s}, {8, u"eli"_s}};
        QTest::newRow("one machine, five names") << oneMachine << 8 << u"demo"_s << 429;
        // From machine 9 the same user passes: that machine has no failures and "demo" has just
        // one.
        QTest::newRow("one machine, another machine after") << oneMachine << 9 << u"demo"_s << 200;
    }

    void guessingIsHeldBack()
    {
        QFETCH(Failures, failures);
        QFETCH(int, machine);
        QFETCH(QString, username);
        QFETCH(int, status);
        // A quarter of an hour after the last row: nothing of it is counted any more.
        m_now = m_now.addSecs(16 * 60);
        // These must all answer 400: the failure that reaches the limit is itself still an
        // ordinary refusal, and the holding back begins with the attempt after it.
        for (const auto &[from, name] : failures) {
            const Answer failed = signInFrom(from, name, u"faux"_s);
            QVERIFY2(failed.status == 400, failed.body.constData());
        }
        const Answer a = signInFrom(machine, username, u"demo123"_s);
        QCOMPARE(a.status, status);
        if (status == 429) {
            QCOMPARE(a.header("Retry-After"), QByteArray("60"));
            QCOMPARE(extractJson(a.body).object().value(u"error"_s).toString(),
                     u"Trop de tentatives, réessayez dans 1 min."_s);
        }
    }

    // Past the fifth failure, each failure holds the user name back twice as long as the last;
    // a quarter of an hour without one forgets them all.
    void theDelayDoubles()
    {
        // Starts from a clean count, since the rows of the test before leave failures behind for
        // "demo".
        m_now = m_now.addSecs(16 * 60);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signInFrom(10 + i, u"demo"_s, u"faux"_s).status, 400);
        for (const int hold : {60, 120, 240, 480}) {
            // The right password is refused as well while the name is held. Machine 20 itself
            // gathers just four failures in this loop, so it is the count of the name that is at
            // work.
            const Answer held = signInFrom(20, u"demo"_s, u"demo123"_s);
            QCOMPARE(held.status, 429);
            QCOMPARE(held.header("Retry-After"), QByteArray::number(hold));
            // One second before the end the name is still held. That attempt must neither count as
            // a failure nor lengthen the wait, or the next one, a second later, would not get its
            // 400.
            m_now = m_now.addSecs(hold - 1);
            QCOMPARE(signInFrom(20, u"demo"_s, u"faux"_s).status, 429);
            m_now = m_now.addSecs(1);
            // With the hold over, the wrong password is examined again and refused with 400. This
            // new failure starts the next hold, twice as long: 60, 120, 240, then 480 seconds.
            QCOMPARE(signInFrom(20, u"demo"_s, u"faux"_s).status, 400);
        }
        // The failure after the 480 seconds brings a hold of 960, which the message gives as 16
        // minutes.
        const Answer held = signInFrom(20, u"demo"_s, u"demo123"_s);
        QCOMPARE(extractJson(held.body).object().value(u"error"_s).toString(),
                 u"Trop de tentatives, réessayez dans 16 min."_s);

        // Sixteen minutes for the hold to run out and fifteen more without a failure, after which
        // the count starts from nothing. Were the old failures still counted, the first one below
        // would already bring back a hold and the second would get 429.
        m_now = m_now.addSecs((16 + 15) * 60);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(signInFrom(30 + i, u"demo"_s, u"faux"_s).status, 400);
        QCOMPARE(signInFrom(34, u"demo"_s, u"demo123"_s).status, 200);
    }

    // A user name without an account gets the answer of a wrong password, word for word; the
    // password rounds are kept per account and raised at the next sign-in.
    void signInTellsNothingAndRaisesTheRounds()
    {
        m_now = m_now.addSecs(16 * 60);
        // The two attempts use different names and different machines, so neither adds to the
        // other's count and the answers differ by nothing but the existence of the account.
        const Answer unknown = signInFrom(40, u"personne"_s, u"faux"_s);
        const Answer wrong = signInFrom(41, u"Autre compte"_s, u"faux"_s);
        QCOMPARE(unknown.status, 400);
        QCOMPARE(unknown.status, wrong.status);
        QCOMPARE(unknown.body, wrong.body);

        // An account registered through the service has the configured number from the start; the
        // demo account below begins with fewer.
        QCOMPARE(roundsOf(u"Autre compte"_s), kRounds);
        QCOMPARE(roundsOf(u"kofi"_s), 2000); // a demo account, kept with few rounds
        // The password is known in clear just at a successful sign-in, so that is the moment it
        // can be hashed again with more rounds.
        QCOMPARE(signInFrom(42, u"kofi"_s, u"kofi12345"_s).status, 200);
        QCOMPARE(roundsOf(u"kofi"_s), kRounds);
        // After the hash was replaced the same password must still be accepted and a wrong one
        // still refused.
        QCOMPARE(signInFrom(43, u"kofi"_s, u"kofi12345"_s).status, 200);
        QCOMPARE(signInFrom(44, u"kofi"_s, u"faux"_s).status, 400);
    }

    // Five accounts from one machine within a quarter of an hour; the sixth waits.
    void newAccountFloodsAreHeldBack()
    {
        m_now = m_now.addSecs(16 * 60);
        const auto make = [&](int i) {
            return postFrom(QHostAddress(u"127.0.0.50"_s), u"newAccount"_s,
                            {{u"username"_s, u"Flot %1"_s.arg(i)},
                             {u"password"_s, u"secret123"_s},
                             {u"contact"_s, u"+221 70 000 00 00"_s},
                             {u"email"_s, u"flot%1@exemple.sn"_s.arg(i)}});
        };
        for (int i = 0; i < 5; ++i) {
            // The five accounts fall at 0, 3, 6, 9 and 12 minutes, so the sixth attempt, also at
            // minute 12, still finds all of them inside the quarter of an hour.
            if (i > 0)
                m_now = m_now.addSecs(3 * 60);
            const Answer made = make(i);
            QVERIFY2(made.status == 200, made.body.constData());
        }
        const Answer held = make(5);
        QCOMPARE(held.status, 429);
        QCOMPARE(held.header("Retry-After"), QByteArray("60"));
        // Shows that the attempt held back created nothing: the name has no account to sign in to.
        QCOMPARE(signInFrom(50, u"Flot 5"_s, u"secret123"_s).status, 400);
        // That makes minute 27, when even the account made at minute 12 is a quarter of an hour
        // old.
        m_now = m_now.addSecs(15 * 60);
        QCOMPARE(make(5).status, 200);
    }

    // The name of the parameter holding the account id differs between endpoints, "id" for some
    // and "id_compte" for others, so it is a column of its own.
    void perUserEndpointsNeedTheMatchingToken_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("param");
        QTest::newRow("getAccountData") << QByteArray("GET") << u"getAccountData"_s << u"id"_s;
        QTest::newRow("getRentedMoviesByUser")
            << QByteArray("GET") << u"getRentedMoviesByUser"_s << u"id"_s;
        QTest::newRow("getTicketByCompte")
            << QByteArray("GET") << u"getTicketByCompte"_s << u"id_compte"_s;
        QTest::newRow("getSubscriptionPlansByUser")
            << QByteArray("GET") << u"getSubscriptionPlansByUser"_s << u"id"_s;
        QTest::newRow("getSubscriptionsWithPaymentsByUser")
            << QByteArray("GET") << u"getSubscriptionsWithPaymentsByUser"_s << u"id_compte"_s;
        QTest::newRow("disconnectUser") << QByteArray("POST") << u"disconnectUser"_s << u"id"_s;
        QTest::newRow("newLike") << QByteArray("POST") << u"newLike"_s << u"id_compte"_s;
        QTest::newRow("newView") << QByteArray("POST") << u"newView"_s << u"id_compte"_s;
    }

    void perUserEndpointsNeedTheMatchingToken()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, endpoint);
        QFETCH(QString, param);
        // One set of fields serves all the POST rows. An endpoint gets some it has no use for, and
        // the allowed call further down shows that these do not get in the way.
        const QList<QPair<QString, QString>> fields
            = {{param, u"1"_s},
               {u"rate"_s, u"5"_s},
               {u"id_movie"_s, u"1"_s},
               {u"duree"_s, u"10"_s},
               {u"date"_s, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)}};
        // The request is for account 1 whatever the arguments; they change just the token sent. A
        // `bearer` text, when given, is put in place of the account's own token.
        auto call = [&](qint64 account, const QByteArray &bearer = {}) {
            QList<QPair<QByteArray, QByteArray>> headers;
            if (!bearer.isEmpty())
                headers.append({"Authorization", "Bearer " + bearer});
            if (verb == "GET")
                return send("GET", api(endpoint, QUrlQuery {{param, u"1"_s}}), {}, account,
                            headers);
            return send("POST", api(endpoint), form(fields), account, headers);
        };
        // No token, the account's id written as one, another account's token, a made-up one.
        const QList<Answer> refusals
            = {call(0), call(0, "1"), call(m_other), call(0, QByteArray(64, 'a'))};
        for (const Answer &refused : refusals) {
            QCOMPARE(refused.status, 403);
            const QJsonDocument doc = extractJson(refused.body);
            QVERIFY2(doc.isObject() && !doc.object().value(u"error"_s).toString().isEmpty(),
                     refused.body.constData());
            QVERIFY(!doc.object().contains(u"message"_s));
        }
        // The same request with the right token goes through, which shows that the refusals above
        // were due to the token and not to the fields.
        const Answer allowed = call(1);
        const QJsonDocument doc = extractJson(allowed.body);
        QVERIFY2(!doc.isNull(), allowed.body.constData());
        QVERIFY2(!(doc.isObject() && doc.object().contains(u"error"_s)), allowed.body.constData());
        // Signing out ended the demo account's session: a new one for the next calls.
        if (endpoint == u"disconnectUser"_s)
            QCOMPARE(signIn(u"demo"_s, u"demo123"_s), 1);
    }

    void sessionTokensAreRandomKeptHashedAndEndWithSignOut()
    {
        // Kept aside because the sign-in below overwrites the entry in m_tokens. From then on the
        // account has two open sessions.
        const QByteArray first = m_tokens.value(m_other);
        QCOMPARE(signIn(u"Autre compte"_s, u"secret123"_s), m_other);
        const QByteArray second = m_tokens.value(m_other);
        // Sixty-four lower-case hexadecimal digits, that is 32 bytes.
        static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
        QVERIFY(hex.match(QString::fromLatin1(first)).hasMatch());
        QVERIFY(first != second);

        // Only the SHA-256 of a token is stored (in the database or its write-ahead log).
        QByteArray bytes;
        // With write-ahead logging, recent changes may still be in the "-wal" file and not yet in
        // the main one, so the bytes of both are searched. A file that does not exist adds
        // nothing.
        for (const QString &name : {u"zelvano.sqlite"_s, u"zelvano.sqlite-wal"_s}) {
            QFile file(QDir(dataDir()).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        QVERIFY(!bytes.contains(second));
        // Finding the hash gives the check above its worth: it shows that the bytes read do
        // contain the session, so the missing token is not down to an empty read.
        QVERIFY(
            bytes.contains(QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex()));

        // Signing out with the second token ends that session only.
        const QUrlQuery who {{u"id"_s, QString::number(m_other)}};
        QCOMPARE(post(u"disconnectUser"_s, {{u"id"_s, QString::number(m_other)}}, m_other).status,
                 200);
        QCOMPARE(get(api(u"getAccountData"_s, who), m_other).status, 403);
        // Puts the first token back, which proves that its session outlived the other's sign-out
        // and leaves m_other with a working token for the tests that follow.
        m_tokens.insert(m_other, first);
        QCOMPARE(get(api(u"getAccountData"_s, who), m_other).status, 200);
    }

    void perUserAnswersHaveTheirShapes()
    {
        const QJsonArray rented
            = extractJson(
                  get(api(u"getRentedMoviesByUser"_s, QUrlQuery {{u"id"_s, u"1"_s}}), 1).body)
                  .array();
        QCOMPARE(rented.size(), 1); // the demo account rented film 24 yesterday; film 26 has ended
        QCOMPARE(rented.first().toObject().value(u"id"_s).toInteger(), 24);
        for (const QString &key : kMovieKeys)
            QVERIFY(rented.first().toObject().contains(key));

        const QJsonArray tickets
            = extractJson(
                  get(api(u"getTicketByCompte"_s, QUrlQuery {{u"id_compte"_s, u"1"_s}}), 1).body)
                  .object()
                  .value(u"message"_s)
                  .toArray();
        // Exact counts like this one hold just as long as no earlier slot has bought anything for
        // the demo account.
        QCOMPARE(tickets.size(), 2);
        for (const QJsonValue &v : tickets) {
            for (const QString &key :
                 {u"id"_s, u"id_event"_s, u"numero"_s, u"id_paiement"_s, u"id_compte"_s})
                QVERIFY(v.toObject().contains(key));
        }

        QCOMPARE(
            extractJson(
                get(api(u"getSubscriptionPlansByUser"_s, QUrlQuery {{u"id"_s, u"1"_s}}), 1).body)
                .object()
                .value(u"message"_s)
                .toString(),
            u"CLASSIQUE"_s);
        const QJsonObject none
            = extractJson(
                  get(api(u"getSubscriptionPlansByUser"_s, QUrlQuery {{u"id"_s, u"3"_s}}), 3).body)
                  .object();
        QVERIFY(!none.contains(u"message"_s));
        QVERIFY(none.contains(u"error"_s));

        const QJsonDocument history = extractJson(
            get(api(u"getSubscriptionsWithPaymentsByUser"_s, QUrlQuery {{u"id_compte"_s, u"1"_s}}),
                1)
                .body);
        QVERIFY(history.isArray());
        QCOMPARE(history.array().size(), 2);
        const QJsonObject current = history.array().first().toObject();
        QCOMPARE(current.value(u"formule"_s).toString(), u"CLASSIQUE"_s);
        QCOMPARE(current.value(u"total"_s).toInteger(), 30);
        // Days used and days left must add up to the length of the subscription whatever the day
        // of the run, which is why the sum is compared and not the two numbers.
        QCOMPARE(current.value(u"consomme"_s).toInteger() + current.value(u"restant"_s).toInteger(),
                 30);
        QVERIFY(current.value(u"restant"_s).toInteger() > 0);
        QCOMPARE(current.value(u"montant"_s).toDouble(), 2500.0);
        QVERIFY(current.value(u"date_paiement"_s).isString());
        // The older subscription comes last and has run out: its days left stop at 0 and do not go
        // negative.
        QCOMPARE(history.array().last().toObject().value(u"restant"_s).toInteger(), 0);
    }

    void seededPurchasesKeepTheirDays_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("shown");
        // Each purchase of the demo data on its success page: what it paid for, the day of its
        // payment and the day it ends, or its ticket's number, days counted from the first start.
        struct Seeded
        {
            // Either `ends` or `ticket` applies. A ticket number other than 0 makes the row look
            // for that number, and `ends` is then left at 0 and not read. For the others the span
            // gives the length: paid 10 days ago and ending in 20 is a subscription of 30 days,
            // and a rental from -1 to 6 lasts 7.
            const char *name, *type, *reference, *what;
            int paid;
            int ends;
            int ticket;
        };
        const Seeded purchases[] = {
            {"demo's old PREMIUM", "newSubscription", "ZLV-DEMO-0001", "PREMIUM", -100, -70, 0},
            {"demo's CLASSIQUE", "newSubscription", "ZLV-DEMO-0002", "CLASSIQUE", -10, 20, 0},
            {"awa's PREMIUM", "newSubscription", "ZLV-AWA-0001", "PREMIUM", -2, 88, 0},
            {"demo's rental", "newLocation", "ZLV-DEMO-0003", "Sang d&#39;Ébène", -1, 6, 0},
            {"demo's old rental", "newLocation", "ZLV-DEMO-0004", "Harmattan", -30, -23, 0},
            {"demo's next event", "buyNewTicket", "ZLV-DEMO-0005", "Nuit du cinéma", -2, 0, 482913},
            {"demo's past event", "buyNewTicket", "ZLV-DEMO-0006", "Ciné-concert", -12, 0, 175204},
        };
        // The offsets count from today, as the demo data was written today by this same run.
        const auto day = [](int offset) {
            return QDate::currentDate().addDays(offset).toString(u"dd/MM/yyyy"_s);
        };
        for (const Seeded &p : purchases) {
            // The surrounding cells are part of the text searched for, so a date elsewhere on the
            // page cannot stand in for the date of payment. The texts are in their escaped form,
            // with &#39; for an apostrophe, as the page writes them.
            const QString paid = u"<td>Date</td><td class=\"v\">"_s + day(p.paid);
            const QString ends = p.ticket
                ? u"<td>Numéro du ticket</td><td class=\"v\">%1</td>"_s.arg(p.ticket)
                : u"jusqu&#39;au "_s + day(p.ends);
            QTest::newRow(p.name) << QString::fromLatin1(p.type) << QString::fromLatin1(p.reference)
                                  << QStringList {QString::fromUtf8(p.what), paid, ends};
        }
    }

    void seededPurchasesKeepTheirDays()
    {
        QFETCH(QString, type);
        QFETCH(QString, reference);
        QFETCH(QStringList, shown);
        // The demo's purchases were paid through intents whose codes are their references.
        const Answer a = get(url(
            u"/src/merci.php"_s,
            QUrlQuery {{u"type"_s, type}, {u"reference"_s, reference}, {u"code"_s, reference}}));
        QCOMPARE(a.status, 200);
        const QString html = QString::fromUtf8(a.body);
        for (const QString &text : shown)
            QVERIFY2(html.contains(text), qPrintable(text + u" not in "_s + html));
    }

    void methodsAndUnknownEndpointsAreRefused()
    {
        // A right path with the wrong method, a name that does not exist, and the reverse case of
        // a POST to a list: each must give JSON with an error, since the client reads nothing
        // else.
        QVERIFY(extractJson(get(api(u"connectUser"_s)).body).object().contains(u"error"_s));
        QVERIFY(extractJson(get(api(u"pasUnPointDAcces"_s)).body).object().contains(u"error"_s));
        QVERIFY(
            extractJson(send("POST", api(u"getAllMovies"_s)).body).object().contains(u"error"_s));
        // Sent with the account's own valid token, so it is the method that must stop it. The
        // account has to survive, as later tests still use it.
        QVERIFY(extractJson(get(api(u"deleteAccount/1"_s), 1).body).object().contains(u"error"_s));
    }

    void deleteAccountIsADeleteOnItsOwnId()
    {
        const qint64 id = registerAccount(u"A supprimer"_s);
        QVERIFY(id > 0);
        // Account 1's token is valid but belongs to someone else. The successful delete below
        // shows that the account was still there after this refusal.
        const Answer refused = send("DELETE", api(u"deleteAccount/%1"_s.arg(id)), {}, 1);
        QVERIFY(extractJson(refused.body).object().contains(u"error"_s));
        const Answer done = send("DELETE", api(u"deleteAccount/%1"_s.arg(id)), {}, id);
        QVERIFY2(extractJson(done.body).object().contains(u"message"_s), done.body.constData());
        // The deletion is checked from outside: the name and password that worked until now no
        // longer sign in.
        const QJsonObject login
            = extractJson(post(u"connectUser"_s,
                               {{u"username"_s, u"A supprimer"_s}, {u"password"_s, u"secret123"_s}})
                              .body)
                  .object();
        QVERIFY(login.contains(u"error"_s));
    }

    void rentalThroughThePaymentPageShowsInRentedMovies()
    {
        const qint64 id = registerAccount(u"Loueur"_s);
        QVERIFY(id > 0);
        // Asks the API again at each call, so the list before and after the payment can be
        // compared.
        auto rentedIds = [&] {
            QList<qint64> ids;
            const QJsonArray list = extractJson(get(api(u"getRentedMoviesByUser"_s,
                                                        QUrlQuery {{u"id"_s, QString::number(id)}}),
                                                    id)
                                                    .body)
                                        .array();
            for (const QJsonValue &v : list)
                ids.append(v.toObject().value(u"id"_s).toInteger());
            return ids;
        };
        QVERIFY(rentedIds().isEmpty());
        QUrl successPage;
        // The query has the full set of parameters with the ones a rental does not use left empty,
        // so the page must accept empty values as absent.
        const QString result = payThroughPage(
            u"endpoint=newLocation&id_compte=%1&montant=2000.0&total=&formule=&id=&consomme=&restant=&id_event=&id_movie=23"_s
                .arg(id),
            u"Le Roi de Ségou"_s, &successPage);
        QVERIFY2(result.contains(u"<title>Paiement réussi — ZELVANO</title>"_s),
                 qPrintable(result));
        QVERIFY(result.contains(u"<h1 class=\"ok\" id=\"resultat\">Paiement réussi</h1>"_s));
        const QUrlQuery query(successPage);
        QCOMPARE(query.queryItemValue(u"type"_s), u"newLocation"_s);
        const QString reference = query.queryItemValue(u"reference"_s);
        // The part after the second dash is 32 upper-case hexadecimal digits, while the intent's
        // code checked further down is lower case: the two are different values.
        QVERIFY2(QRegularExpression(u"^ZLV-\\d{8}-[0-9A-F]{32}$"_s).match(reference).hasMatch(),
                 qPrintable(reference));
        for (const QString &shown :
             {u"Location de film — Le Roi de Ségou"_s, u"2000 FCFA"_s, u"Wave"_s, reference,
              u"Le film est disponible jusqu&#39;au "_s
                  + QDate::currentDate().addDays(7).toString(u"dd/MM/yyyy"_s)})
            QVERIFY2(result.contains(shown), qPrintable(shown));
        // The payment has to show up in the account's own list, not just on the success page.
        QCOMPARE(rentedIds(), QList<qint64> {23});
    }

    void subscriptionAndUpgradeThroughThePaymentPage()
    {
        const qint64 id = registerAccount(u"Abonne"_s);
        const QUrlQuery who {{u"id"_s, QString::number(id)}};
        QVERIFY(extractJson(get(api(u"getSubscriptionPlansByUser"_s, who), id).body)
                    .object()
                    .contains(u"error"_s));

        // Ninety days at 2500 for 30 days make 7500, the amount the query must give to be
        // accepted.
        QString result = payThroughPage(
            u"endpoint=newSubscription&id_compte=%1&montant=7500.0&total=90&formule=CLASSIQUE&id=&consomme=&restant=&id_event=&id_movie="_s
                .arg(id),
            u"7500 FCFA"_s);
        QVERIFY2(result.contains(u"Paiement réussi"_s), qPrintable(result));
        QCOMPARE(extractJson(get(api(u"getSubscriptionPlansByUser"_s, who), id).body)
                     .object()
                     .value(u"message"_s)
                     .toString(),
                 u"CLASSIQUE"_s);
        const QJsonArray history
            = extractJson(get(api(u"getSubscriptionsWithPaymentsByUser"_s,
                                  QUrlQuery {{u"id_compte"_s, QString::number(id)}}),
                              id)
                              .body)
                  .array();
        QCOMPARE(history.size(), 1);
        const QJsonObject sub = history.first().toObject();
        QCOMPARE(sub.value(u"total"_s).toInteger(), 90);
        QCOMPARE(sub.value(u"restant"_s).toInteger(), 90);
        QCOMPARE(sub.value(u"montant"_s).toDouble(), 7500.0);
        QCOMPARE(sub.value(u"mode_paiement"_s).toString(), u"Wave"_s);

        // The 90 days of CLASSIQUE left (7500) are worth more than 30 days of PREMIUM (5000).
        result = payThroughPage(
            u"endpoint=updateSubscription&id_compte=%1&montant=0.0&total=30&formule=PREMIUM&id=%2&consomme=0&restant=90&id_event=&id_movie="_s
                .arg(id)
                .arg(sub.value(u"id"_s).toInteger()),
            u"− 7500 FCFA"_s);
        // The upgrade costs 5000 and the credit is 7500, so the difference is negative and the
        // amount due is 0, as the query says. Nothing is paid back for the 2500 left over.
        QVERIFY2(result.contains(u"Paiement réussi"_s), qPrintable(result));
        // The new plan counts its 30 days from today; the 90 days of the old one are turned into
        // credit and are not added to the end.
        QVERIFY(result.contains(u"Votre abonnement passe en PREMIUM jusqu&#39;au "_s
                                + QDate::currentDate().addDays(30).toString(u"dd/MM/yyyy"_s)));
        QCOMPARE(extractJson(get(api(u"getSubscriptionPlansByUser"_s, who), id).body)
                     .object()
                     .value(u"message"_s)
                     .toString(),
                 u"PREMIUM"_s);
    }

    void upgradeAmountCreditsTheDaysLeft_data()
    {
        // Prices: CLASSIQUE 2500, PREMIUM 5000 for 30 days. A fresh CLASSIQUE of `days` days
        // is upgraded to `upgradeDays` days of PREMIUM.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("upgradeDays");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("wrongAmount");
        // The credit as the page prints it, with a decimal comma, whereas the amounts sent in the
        // query have a point. Writing one in the other's form would make the row fail.
        QTest::addColumn<QString>("credit");
        // 10000 less 2500; the wrong amount forgets the credit.
        QTest::newRow("credit deducted")
            << 30 << u"2500.0"_s << 60 << u"7500"_s << u"10000.0"_s << u"2500"_s;
        // 1666,67 less 583,33 is 1083,33, rounded up; the wrong amount is not.
        QTest::newRow("rounded up")
            << 7 << u"583.33"_s << 10 << u"1084"_s << u"1083.33"_s << u"583,33"_s;
    }

    void upgradeAmountCreditsTheDaysLeft()
    {
        QFETCH(int, days);
        QFETCH(QString, paid);
        QFETCH(int, upgradeDays);
        QFETCH(QString, amount);
        QFETCH(QString, wrongAmount);
        QFETCH(QString, credit);
        // A fresh account for each row, named after it, so that the history starts empty and the
        // days left are exactly the days just bought.
        const qint64 id
            = registerAccount(u"Change "_s + QString::fromUtf8(QTest::currentDataTag()));
        QString result = payThroughPage(
            u"endpoint=newSubscription&id_compte=%1&formule=CLASSIQUE&total=%2&montant=%3"_s.arg(id)
                .arg(days)
                .arg(paid),
            u"CLASSIQUE"_s);
        QVERIFY2(result.contains(u"Paiement réussi"_s), qPrintable(result));
        const QJsonArray before = subscriptionHistory(id);
        QCOMPARE(before.size(), 1);
        // The client's count of days left (here 0) is not what the credit is worked out from.
        const QString upgrade
            = u"endpoint=updateSubscription&id_compte=%1&formule=PREMIUM&id=%2&consomme=0&restant=0&total=%3&montant="_s
                  .arg(id)
                  .arg(before.first().toObject().value(u"id"_s).toInteger())
                  .arg(upgradeDays);

        const QString wrong = upgrade + wrongAmount;
        // The form is posted without opening the page first, so it is the posting itself that has
        // to check the amount against the price.
        const Answer refused = postFromPage((wrong + u"&code="_s + intentFor(wrong)).toUtf8());
        QCOMPARE(refused.status, 400);
        const QString expected
            = u"ne correspond pas au prix du changement de formule (%1 FCFA)."_s.arg(amount);
        QVERIFY2(QString::fromUtf8(refused.body).contains(expected), refused.body.constData());
        // The whole history is compared, not just its length, so a refused upgrade that altered
        // the existing subscription would be noticed as well.
        QCOMPARE(subscriptionHistory(id), before);

        result = payThroughPage(
            upgrade + amount,
            u"<td>Crédit des jours restants</td><td class=\"v\">− %1 FCFA</td>"_s.arg(credit));
        QVERIFY2(result.contains(u"Paiement réussi"_s), qPrintable(result));
        const QJsonObject after = subscriptionHistory(id).first().toObject();
        QCOMPARE(after.value(u"formule"_s).toString(), u"PREMIUM"_s);
        // An upgraded subscription carries the sum of both payments: 2500 and 7500 give 10000 in
        // the first row, 583.33 and 1084 give 1667.33 in the second.
        QCOMPARE(after.value(u"montant"_s).toDouble(), paid.toDouble() + amount.toDouble());
    }

    void ticketThroughThePaymentPage()
    {
        const qint64 id = registerAccount(u"Spectateur"_s);
        const QJsonArray events = extractJson(get(api(u"getAllEvenement"_s)).body)
                                      .object()
                                      .value(u"message"_s)
                                      .toArray();
        // Takes the first event that is still to come and has a total above 0. If the demo data
        // offered none, the check after the loop would stop the test before a payment with an
        // empty id.
        QJsonObject event;
        for (const QJsonValue &v : events) {
            const QJsonObject e = v.toObject();
            if (QDateTime::fromString(e.value(u"date"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s)
                    > QDateTime::currentDateTime()
                && e.value(u"total"_s).toInteger() > 0) {
                event = e;
                break;
            }
        }
        QVERIFY(!event.isEmpty());
        QUrl successPage;
        // The price is written with one decimal, the same form as the other amounts, such as
        // "2000.0". The title is compared in its escaped form, since that is how the page holds
        // it.
        const QString result = payThroughPage(
            u"endpoint=buyNewTicket&id_compte=%1&montant=%2&total=&formule=&id=&consomme=&restant=&id_event=%3&id_movie="_s
                .arg(id)
                .arg(QString::number(event.value(u"price"_s).toDouble(), 'f', 1))
                .arg(event.value(u"id"_s).toInteger()),
            event.value(u"title"_s).toString().toHtmlEscaped(), &successPage);
        QVERIFY2(result.contains(u"Paiement réussi"_s), qPrintable(result));
        // Reloading the success page shows the same page and buys nothing more.
        for (int reload = 0; reload < 2; ++reload)
            QCOMPARE(QString::fromUtf8(get(successPage).body), result);
        // Read after the reloads above, so a single ticket also shows that opening the success
        // page again did not buy another.
        const QJsonArray tickets
            = extractJson(get(api(u"getTicketByCompte"_s,
                                  QUrlQuery {{u"id_compte"_s, QString::number(id)}}),
                              id)
                              .body)
                  .object()
                  .value(u"message"_s)
                  .toArray();
        QCOMPARE(tickets.size(), 1);
        QCOMPARE(tickets.first().toObject().value(u"id_event"_s).toInteger(),
                 event.value(u"id"_s).toInteger());
        const qint64 numero = tickets.first().toObject().value(u"numero"_s).toInteger();
        QVERIFY(numero > 0);
        QVERIFY(result.contains(u"<td>Numéro du ticket</td><td class=\"v\">%1</td>"_s.arg(numero)));
    }

    void successPageNeedsAKnownPaymentOfItsType()
    {
        // The newest subscription of the demo account. As for the other demo purchases, its
        // reference is also the code of its intent, so it can serve as both parameters below.
        const QString reference
            = subscriptionHistory(1).first().toObject().value(u"reference"_s).toString();
        QVERIFY(!reference.isEmpty());
        const QUrl shown = url(u"/src/merci.php"_s,
                               QUrlQuery {{u"type"_s, u"newSubscription"_s},
                                          {u"reference"_s, reference},
                                          {u"code"_s, reference}});
        const Answer ok = get(shown);
        QCOMPARE(ok.status, 200);
        QVERIFY(QString::fromUtf8(ok.body).contains(u"Abonnement — Formule CLASSIQUE"_s));
        // The success page is for reading: the same address that answers 200 to a GET is refused
        // with 405 for a POST.
        QCOMPARE(send("POST", shown).status, 405);

        // Each entry differs from the accepted query by something missing or not matching: no
        // parameters, no reference, an unknown reference, the wrong or a missing type, no code,
        // and the code of another payment of the same account.
        const QList<QUrlQuery> refused = {
            {},
            {{u"type"_s, u"newSubscription"_s}},
            {{u"type"_s, u"newSubscription"_s}, {u"reference"_s, u"ZLV-20000101-000000"_s}},
            {{u"type"_s, u"newLocation"_s}, {u"reference"_s, reference}, {u"code"_s, reference}},
            {{u"reference"_s, reference}, {u"code"_s, reference}},
            // Only the page that paid, holding the intent's code, is shown the payment.
            {{u"type"_s, u"newSubscription"_s}, {u"reference"_s, reference}},
            {{u"type"_s, u"newSubscription"_s},
             {u"reference"_s, reference},
             {u"code"_s, u"ZLV-DEMO-0001"_s}},
        };
        for (const QUrlQuery &query : refused) {
            const Answer a = get(url(u"/src/merci.php"_s, query));
            // One answer for all the cases, so the page does not reveal which of the parameters
            // was wrong.
            QVERIFY2(a.status == 400 && a.body.contains("Paiement impossible"),
                     qPrintable(query.toString()));
        }
    }

    void paymentPageRefusesBadRequests_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("no query") << QString();
        QTest::newRow("unknown endpoint") << u"endpoint=payerTout&id_compte=1&montant=1.0"_s;
        QTest::newRow("bad amount")
            << u"endpoint=newLocation&id_compte=1&montant=abc&id_movie=23"_s;
        QTest::newRow("wrong amount")
            << u"endpoint=newLocation&id_compte=1&montant=1.0&id_movie=23"_s;
        QTest::newRow("not a rental")
            << u"endpoint=newLocation&id_compte=1&montant=0.0&id_movie=1"_s;
        // Account 0 has no token, so no intent is given either and the code in the address is
        // empty.
        QTest::newRow("no account")
            << u"endpoint=newLocation&id_compte=0&montant=2000.0&id_movie=23"_s;
        QTest::newRow("bad plan")
            << u"endpoint=newSubscription&id_compte=1&montant=2500.0&total=30&formule=OR"_s;
        QTest::newRow("bad days")
            << u"endpoint=newSubscription&id_compte=1&montant=2500.0&total=-30&formule=CLASSIQUE"_s;
        // The demo's CLASSIQUE (subscription 2) has 20 days left: 30 days of PREMIUM cost 3334.
        QTest::newRow("upgrade without credit")
            << u"endpoint=updateSubscription&id_compte=1&montant=5000.0&total=30&formule=PREMIUM&id=2"_s;
        // Thirty days left, as the query claims, would give a credit of 2500 and a price of 2500.
        // The service counts the 20 days that are really left: 5000 less 1666.67 is 3333.33,
        // rounded up to 3334, so this amount is refused.
        QTest::newRow("upgrade on the client's days left")
            << u"endpoint=updateSubscription&id_compte=1&montant=2500.0&total=30&formule=PREMIUM&id=2&consomme=0&restant=30"_s;
    }

    void paymentPageRefusesBadRequests()
    {
        QFETCH(QString, query);
        // For these queries the intent itself may be refused, which leaves the code empty. The
        // page must answer 400 in either case.
        const Answer a = get(pageWithIntent(query));
        QCOMPARE(a.status, 400);
        const QString html = QString::fromUtf8(a.body);
        QVERIFY(html.contains(u"Paiement impossible"_s));
        // A refusal must not leave a button behind that would let the user go on with the payment.
        QVERIFY(!html.contains(u"Payer</button>"_s));
    }

    void paymentPageEscapesWhatItEchoes()
    {
        const Answer a = get(pageWithIntent(
            u"endpoint=newSubscription&id_compte=1&montant=1.0&total=30&formule=%3Cscript%3Ealert(1)%3C/script%3E"_s));
        const QString html = QString::fromUtf8(a.body);
        // Makes sure the page got as far as naming the unknown plan. Without this, a page that
        // never echoes the value would pass the two checks below for the wrong reason.
        QVERIFY2(html.contains(u"Formule inconnue"_s), qPrintable(html));
        QVERIFY(!html.contains(u"<script>"_s));
        QVERIFY(html.contains(u"&lt;script&gt;"_s));
    }

    void paymentNeedsAnIntentUsedOnceFromThePageItself()
    {
        const qint64 id = registerAccount(u"Intention"_s);
        const QString query
            = u"endpoint=newLocation&id_compte=%1&montant=2000.0&total=&formule=&id=&consomme=&restant=&id_event=&id_movie=23"_s
                  .arg(id);
        // The address without a code; the tests below add one to it or leave it out.
        const QString page = url(u"/src/index.php"_s).toString() + u"?"_s + query;
        const auto rented = [&] {
            return extractJson(get(api(u"getRentedMoviesByUser"_s,
                                       QUrlQuery {{u"id"_s, QString::number(id)}}),
                                   id)
                                   .body)
                .array()
                .size();
        };
        // No page without an intent, or with one nobody asked for.
        QCOMPARE(get(QUrl(page)).status, 400);
        QCOMPARE(get(QUrl(page + u"&code=00112233445566778899aabbccddeeff"_s)).status, 400);
        // An intent is given to the token of its account only.
        QList<QPair<QString, QString>> fields;
        for (const auto &item : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
            fields.append(item);
        // First without a token, then with the token of another account. Both must be refused,
        // since the fields name the account just registered.
        QVERIFY(
            extractJson(post(u"newPaymentIntent"_s, fields).body).object().contains(u"error"_s));
        QVERIFY(
            extractJson(post(u"newPaymentIntent"_s, fields, 1).body).object().contains(u"error"_s));
        const QString code = intentFor(query);
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(code).hasMatch(), qPrintable(code));
        // Asking twice gives two codes, and the later one does not cancel the earlier: the first
        // code is the one paid with further down.
        QVERIFY(intentFor(query) != code);

        // The intent shows its own payment, and no other.
        QCOMPARE(get(QUrl(page + u"&code="_s + code)).status, 200);
        // The code is genuine but the amount and the film are changed, so the page has to compare
        // its parameters with those the intent was made for.
        QString other = page;
        other.replace(u"montant=2000.0"_s, u"montant=1500.0"_s)
            .replace(u"id_movie=23"_s, u"id_movie=24"_s);
        QCOMPARE(get(QUrl(other + u"&code="_s + code)).status, 400);

        // A form of another site, or a request that says nowhere where it comes from, records
        // nothing.
        const QByteArray body = (query + u"&mode_paiement=Wave&code="_s + code).toUtf8();
        // The same address on another port is another origin for a browser, so a match on the host
        // alone is not enough.
        QUrl otherPort = m_service->origin();
        otherPort.setPort(m_service->port() + 1);
        // The first header has no meaning to the service and stands for a request with neither
        // Origin nor Referer. "null" is what browsers send when they hide a page's origin. Each is
        // sent alone, with a code that is otherwise good.
        const QList<QPair<QByteArray, QByteArray>> strangers
            = {{"X-Nothing", "1"},
               {"Origin", "https://ailleurs.example"},
               {"Origin", "null"},
               {"Origin", otherPort.toString().toLatin1()},
               {"Referer", "https://ailleurs.example/src/index.php"}};
        for (const auto &header : strangers) {
            const Answer refused = send("POST", url(u"/src/index.php"_s), body, 0, {header});
            QVERIFY2(refused.status == 403, header.first + ": " + header.second);
        }
        // The refusals used nothing up either: the same code is still accepted just below.
        QCOMPARE(rented(), 0);

        // From the page itself (its address as the Referer): paid once, then never again.
        const Answer paid
            = send("POST", url(u"/src/index.php"_s), body, 0, {{"Referer", page.toLatin1()}});
        // Without an Origin the Referer is enough, provided it is an address of the service
        // itself.
        QCOMPARE(paid.status, 303);
        QCOMPARE(rented(), 1);
        // This time the origin is right, so the 400 comes from the spent intent, not from the
        // check that gave 403 above.
        const Answer again = postFromPage(body);
        QCOMPARE(again.status, 400);
        QVERIFY(again.body.contains("Paiement impossible"));
        QCOMPARE(get(QUrl(page + u"&code="_s + code)).status, 400);
        QCOMPARE(rented(), 1);
    }

    void requestsForAnotherHostAreRefused_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        const QByteArray port = QByteArray::number(m_service->port());
        // These three name the loopback address in different ways with the right port. "LocalHost"
        // shows that case does not matter.
        QTest::newRow("its address") << "127.0.0.1:" + port << 200;
        QTest::newRow("localhost") << "LocalHost:" + port << 200;
        QTest::newRow("loopback v6") << "[::1]:" + port << 200;
        // A site whose name now resolves to this machine (DNS rebinding).
        QTest::newRow("another name") << "ailleurs.example:" + port << 421;
        QTest::newRow("another port")
            << "127.0.0.1:" + QByteArray::number(m_service->port() + 1) << 421;
        // A Host without a port means port 80 in HTTP, which is not where the service listens.
        QTest::newRow("no port") << QByteArray("127.0.0.1") << 421;
        QTest::newRow("with a user") << "moi@127.0.0.1:" + port << 421;
    }

    void requestsForAnotherHostAreRefused()
    {
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        // One path each from the API, the pictures and the pages, so the check on the Host is
        // shown to come before the choice of what to serve.
        for (const QString &path :
             {u"/api/php/Api.php/getAmounts"_s, u"/images/logo_zelvano.jpg"_s, u"/cgu"_s}) {
            // The connection still goes to the service's address; just the Host header is
            // replaced.
            const Answer a = send("GET", url(path), {}, 0, {{"Host", host}});
            QVERIFY2(a.status == status, qPrintable(path + u" "_s + QString::number(a.status)));
        }
    }

    void termsPageIsFrenchHtml()
    {
        const Answer a = get(m_service->termsPageUrl());
        QCOMPARE(a.status, 200);
        QVERIFY(a.contentType.startsWith("text/html"));
        QVERIFY(QString::fromUtf8(a.body).contains(u"Conditions générales d'utilisation"_s));
    }

    void phpWarningsMode()
    {
        // This mode puts an HTML warning in front of the JSON, which is the case extractJson()
        // cuts its text for. It is switched off again before the checks: a failing check leaves
        // the function at once and would otherwise leave the mode on for the tests that follow.
        m_service->setPhpWarnings(true);
        const Answer amounts = get(api(u"getAmounts"_s));
        const Answer refused = get(api(u"getAccountData"_s, QUrlQuery {{u"id"_s, u"1"_s}}));
        m_service->setPhpWarnings(false);
        QVERIFY(amounts.body.startsWith("<br />\n<b>Warning</b>"));
        QCOMPARE(amounts.status, 200);
        QCOMPARE(extractJson(amounts.body)
                     .object()
                     .value(u"data"_s)
                     .toObject()
                     .value(u"premium"_s)
                     .toDouble(),
                 5000.0);
        // The same refusal is a 403 in normal mode, as perUserEndpointsNeedTheMatchingToken()
        // checks. The JSON with its error has to be readable all the same.
        QCOMPARE(refused.status, 500);
        QVERIFY(extractJson(refused.body).object().contains(u"error"_s));

        // The answer is HTML: an endpoint name it echoes holds no markup, and reads back as sent.
        m_service->setPhpWarnings(true);
        const Answer unknown = get(api(u"<img src=x onerror=alert(1)>&amp;"_s));
        m_service->setPhpWarnings(false);
        QCOMPARE(unknown.status, 500);
        // Looks at what follows the start of the warning, so that its own markup does not matter,
        // and asks that the echoed name bring in no tag.
        QVERIFY2(!unknown.body.mid(int(qstrlen("<br />\n<b>Warning</b>"))).contains("<img"),
                 unknown.body.constData());
        // The escaping must be undone by reading the JSON, so the name comes back exactly as sent,
        // with its "&amp;" neither decoded nor escaped a second time.
        QVERIFY(extractJson(unknown.body)
                    .object()
                    .value(u"error"_s)
                    .toString()
                    .endsWith(u"<img src=x onerror=alert(1)>&amp;"_s));
    }

    void slowDownDelaysAnswers()
    {
        m_service->setSlowDownMs(300);
        QElapsedTimer timer;
        timer.start();
        const Answer a = get(api(u"getAmounts"_s));
        const qint64 elapsed = timer.elapsed();
        // Set back before the checks, since a failing one would leave the delay on for the rest of
        // the run.
        m_service->setSlowDownMs(0);
        QCOMPARE(a.status, 200);
        // Ten milliseconds of slack, because timers may fire slightly early against a different
        // clock.
        QVERIFY2(elapsed >= 290, qPrintable(QString::number(elapsed)));
    }

    void mediaShareALinkOfTheGivenRate()
    {
        QTemporaryDir dir;
        zelvano::LocalServiceOptions options;
        options.dataDir = dir.path();
        options.prepareMedia = false;
        options.rateKbps = 800; // 100 kB a second
        // A second service with its own folder and port, so the limited rate does not slow down
        // the other tests.
        zelvano::LocalService paced(options);
        QVERIFY(paced.start() != 0);
        QUrl picture = paced.origin();
        picture.setPath(u"/images/soleil_sur_dakar.jpg"_s);
        // Fetched from the main service, which has no such rate set here, to serve as the
        // reference for both copies.
        const QByteArray whole = get(url(u"/images/soleil_sur_dakar.jpg"_s)).body;
        // At 100 kB a second, two pictures of at least this size take 400 ms or more, long enough
        // to tell a paced link from an unpaced one.
        QVERIFY(whole.size() > 20'000);

        // Two at once: both whole, and the link carried them one after the other.
        QElapsedTimer timer;
        timer.start();
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 2; ++i)
            replies.append(m_nam.get(QNetworkRequest(picture)));
        // Both replies are waited for together with the event loop running, as the service that
        // sends them lives in this thread.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(replies.cbegin(), replies.cend(), [](auto *r) { return r->isFinished(); }),
            30000);
        const qint64 elapsed = timer.elapsed();
        for (QNetworkReply *reply : replies) {
            QCOMPARE(reply->readAll(), whole);
            reply->deleteLater();
        }
        // The rate of 800 kilobits a second is 800 bits a millisecond. Two pictures of 25,000
        // bytes are 400,000 bits and take 500 ms, of which nine tenths, 450 ms, are asked for
        // below to allow for timers.
        const qint64 atTheRate = 2 * whole.size() * 8 / 800; // milliseconds
        QVERIFY2(elapsed >= atTheRate * 9 / 10,
                 qPrintable(u"%1 ms for %2 bytes"_s.arg(elapsed).arg(2 * whole.size())));
        // What it says it carried: never more than its rate, however late its slices went.
        const qint64 carried = paced.linkCarriedKbps();
        QVERIFY2(carried > 0 && carried <= 800, qPrintable(QString::number(carried)));
    }

    void picturesAreJpegWithRanges()
    {
        for (const QString &path :
             {u"/images/logo_zelvano.jpg"_s, u"/images/soleil_sur_dakar.jpg"_s,
              u"/images/nuits_de_lagos_s0e1.jpg"_s, u"/events/images/nuit_cinema_africain.jpg"_s}) {
            const Answer a = get(url(path));
            QCOMPARE(a.status, 200);
            QCOMPARE(a.contentType, QByteArray("image/jpeg"));
            // The two bytes with which a JPEG file begins, so an error page sent with the
            // picture's content type would not pass.
            QVERIFY(a.body.startsWith("\xFF\xD8"));
            QCOMPARE(a.header("content-length").toLongLong(), a.body.size());
        }
        const QByteArray whole = get(url(u"/images/logo_zelvano.jpg"_s)).body;
        // Both ends of a byte range are included: 10-19 is ten bytes, hence mid(10, 10). The total
        // after the slash is the size of the whole picture.
        const Answer part
            = send("GET", url(u"/images/logo_zelvano.jpg"_s), {}, 0, {{"Range", "bytes=10-19"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, whole.mid(10, 10));
        QCOMPARE(part.header("content-range"), "bytes 10-19/" + QByteArray::number(whole.size()));
        // A range with no start counts from the end, so "-5" asks for the last five bytes and not
        // for the first six.
        const Answer tail
            = send("GET", url(u"/images/logo_zelvano.jpg"_s), {}, 0, {{"Range", "bytes=-5"}});
        QCOMPARE(tail.body, whole.right(5));
        // A start past the end cannot be met and must give 416, not an empty or a whole picture.
        const Answer beyond = send("GET", url(u"/images/logo_zelvano.jpg"_s), {}, 0,
                                   {{"Range", "bytes=999999999-"}});
        QCOMPARE(beyond.status, 416);
        QCOMPARE(get(url(u"/images/inconnu.jpg"_s)).status, 404);
    }

    void pathTraversalIsRefused()
    {
        // Raw requests: a URL class would resolve the dots before sending.
        for (const QByteArray &path :
             {QByteArray("/movies/soleil_sur_dakar/../../zelvano.sqlite"),
              QByteArray("/movies/soleil_sur_dakar/%2e%2e/%2e%2e/zelvano.sqlite"),
              QByteArray("/images/..%2Fzelvano.sqlite"), QByteArray("/movies//etc/passwd"),
              QByteArray("/annonces/../zelvano.sqlite")}) {
            // The cases are plain dots, escaped dots, an escaped slash, and an absolute path after
            // a double slash. They get the 404 of a file that does not exist, so the answer does
            // not tell whether the path led to something.
            QVERIFY2(raw("GET " + path + " HTTP/1.1").status == 404, path.constData());
        }
    }

    void streamsAndTrailersAreServed()
    {
        // The streams are encoded by this program; without it the test is skipped and not counted
        // as failed.
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("ffmpeg is not installed");
        // Made on first request (prepareMedia is off in this test).
        const Answer master = get(url(u"/movies/baobab_kedougou/baobab_kedougou.m3u8"_s));
        QCOMPARE(master.status, 200);
        QCOMPARE(master.contentType, QByteArray("application/vnd.apple.mpegurl"));
        const QString text = QString::fromUtf8(master.body);
        QVERIFY(text.contains(u"#EXT-X-STREAM-INF"_s));
        for (const QString &height : {u"x240"_s, u"x360"_s, u"x480"_s})
            QVERIFY(text.contains(u"RESOLUTION="_s) && text.contains(height));
        const Answer variant = get(url(u"/movies/baobab_kedougou/240p/index.m3u8"_s));
        QCOMPARE(variant.status, 200);
        // Segments are addressed relative to the playlist, which is why the next request is built
        // from the variant's folder.
        QVERIFY(variant.body.contains("seg_000.ts"));
        const Answer segment = get(url(u"/movies/baobab_kedougou/240p/seg_000.ts"_s));
        QCOMPARE(segment.status, 200);
        QCOMPARE(segment.contentType, QByteArray("video/mp2t"));
        QCOMPARE(segment.body.at(0), char(0x47)); // MPEG-TS sync byte

        const Answer trailer = get(url(u"/annonces/baobab_kedougou.mp4"_s));
        QCOMPARE(trailer.status, 200);
        QCOMPARE(trailer.contentType, QByteArray("video/mp4"));
        // An MP4 file begins with the 4-byte size of its first box, followed by the box's type, so
        // "ftyp" stands at offset 4.
        QVERIFY(trailer.body.mid(4, 4) == "ftyp");
        QCOMPARE(get(url(u"/movies/inconnu/inconnu.m3u8"_s)).status, 404);
    }

    void extraFilmsAreGenerated()
    {
        QTemporaryDir dir;
        zelvano::LocalServiceOptions options;
        options.dataDir = dir.path();
        options.prepareMedia = false;
        options.shortStreams = true;
        options.extraFilms = 500;
        zelvano::LocalService other(options);
        QVERIFY(other.start(0) != 0);
        // Built from this service's own address, as the api() helper points to the main one.
        QUrl u = other.apiBaseUrl();
        u.setPath(u.path() + u"getAllMovies"_s);
        const Answer a = get(u);
        const QJsonArray films = extractJson(a.body).array();
        const QJsonArray demo = extractJson(get(api(u"getAllMovies"_s)).body).array();
        // The demo catalogue is counted from the main service, so this still holds when films are
        // added to the demo data.
        QCOMPARE(films.size(), demo.size() + 500);
        other.stop();
        // Starting again on the same folder keeps the data and adds nothing.
        QVERIFY(other.start(0) != 0);
        // Asked for again after the restart, because a start on port 0 may end up on another port.
        u = other.apiBaseUrl();
        u.setPath(u.path() + u"getAllMovies"_s);
        // Compared with the count before the stop: 500 more films here would mean that the restart
        // had generated them a second time.
        QCOMPARE(extractJson(get(u).body).array().size(), films.size());
    }
};

int main(int argc, char *argv[])
{
    // Posters draw text, which needs a QGuiApplication; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable above must
    // be set before it. A platform already named in the environment is respected.
    QGuiApplication app(argc, argv);
    TestLocalService test;
    // The exit code is the number of failed tests, so 0 tells the caller that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_service.moc"
