// The service API at /api/php/Api.php/<endpoint>.
#include "http_util.h"
#include "local_service_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace zelvano {

using namespace ls;

namespace {

// Goes in front of each body when options.phpWarnings is set. It is HTML and stays unescaped,
// while the JSON after it goes through withoutMarkup, so a reader can tell the two apart. Its last
// newline puts the JSON on a line of its own.
const char kPhpWarning[]
    = "<br />\n<b>Warning</b>: Undefined variable $x in /var/www/api/Api.php on line 12<br />\n";

// What an endpoint decided, before it is dressed as an HTTP reply. Endpoints fill this in through
// the helpers below, and the end of api() alone turns it into headers and a body, so both output
// styles share the same decisions.
struct Answer
{
    int status = 200;
    // Kept beside the status because the PHP style replaces the status of failures, and needs to
    // know which answers are failures.
    bool isError = false;
    QByteArray json;
    // Seconds before trying again, for a 429.
    qint64 retryAfter = 0;
};

Answer ok(const QJsonObject &o)
{
    return {200, false, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

Answer ok(const QJsonArray &a)
{
    return {200, false, QJsonDocument(a).toJson(QJsonDocument::Compact)};
}

// Takes bytes that Database has already serialised, so a cached film list is sent without being
// parsed and written again.
Answer okRaw(const QByteArray &json)
{
    return {200, false, json};
}

// Accepts any JSON value: a sentence, an account id or a whole array ends up under the same
// "message" key.
Answer message(const QJsonValue &value)
{
    return ok(QJsonObject {{QStringLiteral("message"), value}});
}

// Failures carry their text under "error" and set isError; the success helpers leave both out.
Answer error(int status, const QString &text)
{
    return {status, true,
            QJsonDocument(QJsonObject {{QStringLiteral("error"), text}})
                .toJson(QJsonDocument::Compact)};
}

// A user name or an address held back after too many attempts, for `wait` more seconds.
Answer tooManyAttempts(qint64 wait)
{
    // The minutes shown are rounded up, so the user is never told to come back too early: 60
    // seconds gives 1 min, 61 seconds gives (61 + 59) / 60 = 2 min.
    Answer a = error(
        429, QStringLiteral("Trop de tentatives, réessayez dans %1 min.").arg((wait + 59) / 60));
    // The exact seconds go into the Retry-After header; a value above 0 also keeps the 429 status
    // in the PHP style.
    a.retryAfter = wait;
    return a;
}

// JSON text that a browser reading it as HTML finds no markup in: "<", ">" and "&", which can
// only stand inside its strings, written as JSON escapes of the same characters.
QByteArray withoutMarkup(QByteArray json)
{
    // The order of the replacements does not matter, since no escape written by one contains a
    // character that another looks for.
    return json.replace('&', "\\u0026").replace('<', "\\u003c").replace('>', "\\u003e");
}

enum class Method { Get, Post, Delete };

// The text is compared byte for byte with the request's method, so it has to stay in capitals.
const char *methodText(Method m)
{
    switch (m) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Delete:
        return "DELETE";
    }
    return "";
}

// Parameters of the call: the query of a GET, the form body of a POST.
class Params
{
public:
    // A DELETE reads its query just as a GET does. When a key is repeated in the query, the last
    // value replaces the earlier ones.
    Params(const Request &req, Method m)
    {
        if (m == Method::Post) {
            m_values = parseFormBody(req.body);
        } else {
            const auto items = req.query.queryItems(QUrl::FullyDecoded);
            for (const auto &item : items)
                m_values.insert(item.first, item.second);
        }
    }
    // A missing parameter reads as a null string, which an endpoint testing for emptiness treats
    // like one sent empty.
    QString text(const QString &key) const { return m_values.value(key); }
    bool has(const QString &key) const { return m_values.contains(key); }
    const QHash<QString, QString> &values() const { return m_values; }
    std::optional<qint64> integer(const QString &key) const
    {
        return parseInteger(m_values.value(key));
    }

private:
    QHash<QString, QString> m_values;
};

// The token of an "Authorization: Bearer <token>" header; empty without one.
QString bearerToken(const Request &req)
{
    const QByteArray value = req.header("authorization").trimmed();
    // "bearer " is 7 characters and is matched in any case. A header holding only the word
    // "Bearer" is 6 characters once trimmed, so it counts as having no token.
    if (value.size() < 7 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

// A session opened: the account's id and a token issued for it.
Answer session(Database &db, qint64 accountId)
{
    // issueToken gives an empty string when the token could not be stored. Such a token would be
    // refused on the next call, so no session is announced.
    const QString token = db.issueToken(accountId);
    if (token.isEmpty())
        return error(500, QStringLiteral("La session n'a pas pu être ouverte"));
    return ok(
        QJsonObject {{QStringLiteral("message"), accountId}, {QStringLiteral("token"), token}});
}

} // namespace

// Answers one API call in two stages: a lambda picks the endpoint, checks the caller and produces
// an Answer, then the code after it builds the Reply. Expects a path that starts with the API
// prefix, since the prefix is cut off by its length without being compared.
Reply LocalServicePrivate::api(const Request &req)
{
    const QString rest = req.path.mid(QStringLiteral("/api/php/Api.php/").size());
    // "deleteAccount/12" gives the endpoint "deleteAccount" and the extra "12";
    // "deleteAccount/12/3" gives the extra "12/3", which deleteAccount turns down.
    const QStringList parts = rest.split(QLatin1Char('/'));
    const QString endpoint = parts.value(0);
    const QString extra = parts.size() > 1 ? parts.mid(1).join(QLatin1Char('/')) : QString();
    const QString bearer = bearerToken(req);
    // Only a token this service issued, and has not seen expire, names an account.
    const std::optional<qint64> token = bearer.isEmpty() ? std::nullopt : db->tokenAccount(bearer);

    // Called on the spot, so that each check can leave with a plain return and still reach the
    // single place below where the reply is built.
    auto answer = [&]() -> Answer {
        struct Endpoint
        {
            const char *name;
            Method method;
        };
        // The endpoints that exist, with the one method each accepts. A new endpoint needs a row
        // here as well as a branch below: without the row it is a 404 before its branch is
        // reached.
        static const Endpoint endpoints[] = {
            {"connectUser", Method::Post},
            {"newAccount", Method::Post},
            {"getForgotPassword", Method::Post},
            {"getAccountData", Method::Get},
            {"disconnectUser", Method::Post},
            {"deleteAccount", Method::Delete},
            {"getAllMovies", Method::Get},
            {"getFreeMovies", Method::Get},
            {"getMoviesForRental", Method::Get},
            {"getMoviesForSubscription", Method::Get},
            {"getRentedMoviesByUser", Method::Get},
            {"getViewsData", Method::Get},
            {"getLikesData", Method::Get},
            {"newLike", Method::Post},
            {"newView", Method::Post},
            {"getAllEvenement", Method::Get},
            {"getTicketByCompte", Method::Get},
            {"getAllNotification", Method::Get},
            {"getAmounts", Method::Get},
            {"getSubscriptionPlansByUser", Method::Get},
            {"getSubscriptionsWithPaymentsByUser", Method::Get},
            {"newPaymentIntent", Method::Post},
        };
        const Endpoint *found = nullptr;
        for (const Endpoint &e : endpoints) {
            if (endpoint == QLatin1String(e.name))
                found = &e;
        }
        if (!found) {
            return error(404,
                         endpoint.isEmpty()
                             ? QStringLiteral("Aucun point d'accès demandé")
                             : QStringLiteral("Point d'accès inconnu : %1").arg(endpoint));
        }
        // An unknown name has already been answered with 404, so 405 is given only for an endpoint
        // that exists.
        if (req.method != methodText(found->method)) {
            // The three texts are passed to a single arg() call, which fills the places at once; a
            // "%2" inside the endpoint or method text is therefore not taken for a placeholder.
            return error(405,
                         QStringLiteral("Méthode %1 non autorisée pour %2 (attendu : %3)")
                             .arg(QString::fromLatin1(req.method), endpoint,
                                  QLatin1String(methodText(found->method))));
        }
        // Only the DELETE endpoint takes its argument from the path. Elsewhere a longer path, such
        // as "getAllMovies/5", is an unknown endpoint.
        if (!extra.isEmpty() && found->method != Method::Delete)
            return error(404, QStringLiteral("Point d'accès inconnu : %1").arg(rest));

        const Params p(req, found->method);

        // Per-user calls answer only the user named by the bearer token.
        auto checkUser
            = [&](const QString &key, const std::optional<qint64> &id) -> std::optional<Answer> {
            // The checks run from the cheapest to the one that queries the accounts table. An
            // empty result means the call may go on, and then `id` holds a positive value that the
            // endpoint can dereference.
            if (!id || *id <= 0)
                return error(400, QStringLiteral("Paramètre %1 manquant ou invalide").arg(key));
            if (!token)
                return error(403,
                             QStringLiteral("Authentification requise : jeton absent ou invalide"));
            // Being signed in is not enough: a token for account 7 asking for account 8 gets a
            // 403, whether or not account 8 exists.
            if (*token != *id)
                return error(
                    403, QStringLiteral("Accès refusé : ce jeton ne correspond pas à ce compte"));
            if (!db->accountExists(*id))
                return error(404, QStringLiteral("Compte introuvable"));
            return std::nullopt;
        };

        const QString name = endpoint;
        // ---- accounts
        // Guessing is slowed down: a user name or an address that failed too often, or an address
        // that made too many accounts, waits before its next try, which is refused before any
        // password is hashed.
        const QDateTime now = this->now();
        // Starts with a space because it is appended to the endpoint's name, as in "connectUser
        // address ...". The name in the key keeps sign-ins and new accounts from the same address
        // on separate counts.
        const QString address = QStringLiteral(" address ") + req.remote.toString();
        const auto heldBack = [&](const QStringList &keys) -> std::optional<Answer> {
            // With several keys the longest wait counts: 0 seconds for the user name and 40 for
            // the address refuses the call for 40 seconds.
            qint64 wait = 0;
            for (const QString &key : keys)
                wait = std::max(wait, attempts.waitFor(key, now));
            return wait > 0 ? std::optional(tooManyAttempts(wait)) : std::nullopt;
        };
        if (name == QLatin1String("connectUser")) {
            const QString username = p.text(QStringLiteral("username"));
            // The name is trimmed and put in lower case because login trims it and the accounts
            // table ignores case, so "Bob " and "bob" share one count. The user's key has to stay
            // first: a successful sign-in forgets keys.first().
            const QStringList keys
                = {name + QStringLiteral(" user ") + username.trimmed().toLower(), name + address};
            if (auto refused = heldBack(keys))
                return *refused;
            const AccountResult r = db->login(username, p.text(QStringLiteral("password")),
                                              options.passwordIterations);
            // A failure of any kind, an empty password included, counts against both the user name
            // and the address.
            if (r.id <= 0) {
                for (const QString &key : keys)
                    attempts.count(key, now);
                return error(400, r.error);
            }
            // The user's own failures are forgotten; the address's are not, or signing in to an
            // account of one's own between guesses would wipe them.
            attempts.forget(keys.first());
            return session(*db, r.id);
        }
        if (name == QLatin1String("newAccount")) {
            const QString key = name + address;
            if (auto refused = heldBack({key}))
                return *refused;
            // Counted before the account is tried, so a refused form uses up an attempt too. Five
            // calls within the window go through; the fifth starts the hold, and a sixth within
            // the next minute gets the 429.
            attempts.count(key, now);
            const AccountResult r = db->createAccount(
                p.text(QStringLiteral("username")), p.text(QStringLiteral("password")),
                p.text(QStringLiteral("contact")), p.text(QStringLiteral("email")),
                options.passwordIterations);
            return r.id > 0 ? session(*db, r.id) : error(400, r.error);
        }
        if (name == QLatin1String("getForgotPassword")) {
            const QString username = p.text(QStringLiteral("username"));
            const QString email = p.text(QStringLiteral("email"));
            if (username.trimmed().isEmpty() || email.trimmed().isEmpty())
                return error(
                    400,
                    QStringLiteral("Veuillez saisir le nom d'utilisateur et l'adresse e-mail"));
            if (!db->forgotPasswordMatches(username, email))
                return error(404,
                             QStringLiteral("Aucun compte ne correspond à ce nom d'utilisateur et "
                                            "à cette adresse e-mail"));
            return message(QStringLiteral("Un e-mail de réinitialisation a été envoyé à %1")
                               .arg(email.trimmed()));
        }
        if (name == QLatin1String("getAccountData")) {
            const auto id = p.integer(QStringLiteral("id"));
            if (auto refused = checkUser(QStringLiteral("id"), id))
                return *refused;
            const auto account = db->accountData(*id);
            // checkUser has just found the account, but accountData also comes back empty when its
            // own query fails.
            if (!account)
                return error(404, QStringLiteral("Compte introuvable"));
            // The account is sent as an array of one object, not as a bare object.
            return ok(QJsonArray {*account});
        }
        if (name == QLatin1String("disconnectUser")) {
            const auto id = p.integer(QStringLiteral("id"));
            if (auto refused = checkUser(QStringLiteral("id"), id))
                return *refused;
            // Only the token sent with this call is revoked below; other sessions of the same
            // account keep theirs.
            db->recordLogout(*id);
            // Signed out: the token is of no more use to anyone.
            db->revokeToken(bearer);
            return message(QStringLiteral("Déconnexion réussie"));
        }
        if (name == QLatin1String("deleteAccount")) {
            const auto id = parseInteger(extra);
            // The identifier must be the whole rest of the path, so a further segment is reported
            // as an unknown endpoint before the account is checked.
            if (extra.contains(QLatin1Char('/')))
                return error(404, QStringLiteral("Point d'accès inconnu : %1").arg(rest));
            if (auto refused = checkUser(QStringLiteral("id"), id))
                return *refused;
            if (!db->deleteAccount(*id))
                return error(500, QStringLiteral("Le compte n'a pas pu être supprimé"));
            return message(QStringLiteral("Compte supprimé"));
        }
        // ---- catalogue
        if (name == QLatin1String("getAllMovies"))
            return okRaw(db->moviesJson(MovieList::All));
        // Unlike the other film lists, this one is wrapped in a "message" object. The list is
        // already JSON text, so it can be spliced in as it is.
        if (name == QLatin1String("getFreeMovies")) {
            return okRaw("{\"message\":" + db->moviesJson(MovieList::Free) + '}');
        }
        if (name == QLatin1String("getMoviesForRental"))
            return okRaw(db->moviesJson(MovieList::Rental));
        if (name == QLatin1String("getMoviesForSubscription"))
            return okRaw(db->moviesJson(MovieList::Subscription));
        if (name == QLatin1String("getRentedMoviesByUser")) {
            const auto id = p.integer(QStringLiteral("id"));
            if (auto refused = checkUser(QStringLiteral("id"), id))
                return *refused;
            return ok(db->rentedMovies(*id));
        }
        // ---- statistics
        if (name == QLatin1String("getViewsData"))
            return okRaw(db->viewsJson());
        if (name == QLatin1String("getLikesData"))
            return okRaw(db->likesJson());
        if (name == QLatin1String("newLike")) {
            const auto account = p.integer(QStringLiteral("id_compte"));
            if (auto refused = checkUser(QStringLiteral("id_compte"), account))
                return *refused;
            const auto rate = p.integer(QStringLiteral("rate"));
            // Both ends are allowed: 1 and 5 pass, 0 and 6 do not.
            if (!rate || *rate < 1 || *rate > 5)
                return error(400, QStringLiteral("Paramètre rate manquant ou invalide (de 1 à 5)"));
            const auto movie = p.integer(QStringLiteral("id_movie"));
            if (!movie || *movie <= 0)
                return error(400, QStringLiteral("Paramètre id_movie manquant ou invalide"));
            // The likes table has no foreign key to movies, so this lookup is what keeps a like
            // from naming a film that does not exist.
            if (!db->movie(*movie))
                return error(404, QStringLiteral("Film introuvable"));
            if (!db->addLike(*rate, *movie, *account))
                return error(500, QStringLiteral("Le like n'a pas pu être enregistré"));
            return message(QStringLiteral("Like enregistré"));
        }
        if (name == QLatin1String("newView")) {
            const auto account = p.integer(QStringLiteral("id_compte"));
            if (auto refused = checkUser(QStringLiteral("id_compte"), account))
                return *refused;
            const auto duree = p.integer(QStringLiteral("duree"));
            if (!duree || *duree < 0)
                return error(400, QStringLiteral("Paramètre duree manquant ou invalide"));
            const QString date = p.text(QStringLiteral("date"));
            // Only the form and validity are checked here; the text itself is what addView stores.
            if (!parseDateTime(date))
                return error(
                    400, QStringLiteral("Paramètre date invalide (attendu : AAAA-MM-JJ HH:MM:SS)"));
            // Film 0 stands for a local file played from the downloads screen.
            const auto movie = p.integer(QStringLiteral("id_movie"));
            if (!movie || *movie < 0)
                return error(400, QStringLiteral("Paramètre id_movie manquant ou invalide"));
            // Film 0 has no row in movies, so it skips the lookup; a positive number must name an
            // existing film.
            if (*movie > 0 && !db->movie(*movie))
                return error(404, QStringLiteral("Film introuvable"));
            if (!db->addView(*duree, date, *movie, *account))
                return error(500, QStringLiteral("La vue n'a pas pu être enregistrée"));
            return message(QStringLiteral("Vue enregistrée"));
        }
        // ---- events and notifications
        if (name == QLatin1String("getAllEvenement"))
            return message(db->events());
        if (name == QLatin1String("getTicketByCompte")) {
            const auto account = p.integer(QStringLiteral("id_compte"));
            if (auto refused = checkUser(QStringLiteral("id_compte"), account))
                return *refused;
            return message(db->ticketsOf(*account));
        }
        if (name == QLatin1String("getAllNotification"))
            return message(db->notifications());
        // ---- subscriptions
        if (name == QLatin1String("getAmounts")) {
            // A plan without a row in the table is sent with the price 0. The keys are fixed
            // lower-case names, while the lookup uses the capitals stored in the plans table.
            return ok(QJsonObject {
                {QStringLiteral("data"),
                 QJsonObject {{QStringLiteral("classique"),
                               db->planPrice(QStringLiteral("CLASSIQUE")).value_or(0)},
                              {QStringLiteral("premium"),
                               db->planPrice(QStringLiteral("PREMIUM")).value_or(0)}}}});
        }
        if (name == QLatin1String("getSubscriptionPlansByUser")) {
            const auto id = p.integer(QStringLiteral("id"));
            if (auto refused = checkUser(QStringLiteral("id"), id))
                return *refused;
            const auto plan = db->currentPlan(*id);
            // An account whose subscriptions have all run out gets the same 404 as one that never
            // had any.
            if (!plan)
                return error(404, QStringLiteral("Aucun abonnement actif pour ce compte"));
            return message(*plan);
        }
        if (name == QLatin1String("getSubscriptionsWithPaymentsByUser")) {
            const auto account = p.integer(QStringLiteral("id_compte"));
            if (auto refused = checkUser(QStringLiteral("id_compte"), account))
                return *refused;
            return ok(db->subscriptionsWithPayments(*account));
        }
        // ---- payments
        if (name == QLatin1String("newPaymentIntent")) {
            // The payment page's fields, for the account of the token: the page shows and
            // records this payment only, once, within kPaymentIntentMinutes.
            const auto account = p.integer(QStringLiteral("id_compte"));
            if (auto refused = checkUser(QStringLiteral("id_compte"), account))
                return *refused;
            static const QStringList purchases
                = {QStringLiteral("newLocation"), QStringLiteral("buyNewTicket"),
                   QStringLiteral("newSubscription"), QStringLiteral("updateSubscription")};
            // A missing endpoint parameter reads as an empty text, which is not in the list, so it
            // is refused here too.
            if (!purchases.contains(p.text(QStringLiteral("endpoint"))))
                return error(400, QStringLiteral("Paramètre endpoint manquant ou invalide"));
            // The code goes out in this answer only. The database keeps its hash, so a lost code
            // cannot be read back and a new intent is needed.
            const QString code = db->createPaymentIntent(*account, paymentFields(p.values()));
            if (code.isEmpty())
                return error(500, QStringLiteral("La demande de paiement n'a pas pu être créée"));
            return message(code);
        }
        // Reached only when a row of the table above has no branch of its own.
        return error(404, QStringLiteral("Point d'accès inconnu : %1").arg(endpoint));
    }();

    Reply reply;
    // The status the endpoint chose stands unless the PHP style changes it below.
    reply.status = answer.status;
    if (options.phpWarnings) {
        // As a PHP script that printed a warning before its JSON: HTML content type, and
        // failures sent with status 500.
        reply.contentType = "text/html; charset=UTF-8";
        reply.body = QByteArray(kPhpWarning) + withoutMarkup(answer.json);
        // A refusal to try again later keeps its status, which says when.
        if (answer.isError && answer.retryAfter == 0)
            reply.status = 500;
    } else {
        reply.contentType = "application/json; charset=utf-8";
        reply.body = answer.json;
    }
    // Answers can carry tokens, account details or payment codes, so no cache along the way may
    // keep them.
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    if (answer.retryAfter > 0)
        reply.headers.append(
            qMakePair(QByteArray("Retry-After"), QByteArray::number(answer.retryAfter)));
    return reply;
}

} // namespace zelvano
