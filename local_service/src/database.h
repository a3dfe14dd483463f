// SQLite storage of the local service (Qt Sql, QSQLITE driver, bound parameters only).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zelvano::ls {

// How long one rental gives access to a film (from the payment).
inline constexpr int kRentalDays = 7;
inline constexpr int kTokenDays = 30;
// How long a payment intent may be shown and paid, from its making.
inline constexpr int kPaymentIntentMinutes = 15;

QString formatDateTime(const QDateTime &dt); // "yyyy-MM-dd HH:mm:ss", local time
std::optional<QDateTime> parseDateTime(const QString &text);

enum class MovieList { All, Free, Rental, Subscription };

struct MovieRow
{
    qint64 id = 0;
    QString title;
    QString type;
    QString saison;
    QString episode;
    QString auteur;
    QString categorie;
    QString forfait;
    double prix = 0;
    QString filename;
    QString annonce;
    QString image;
};

struct EventRow
{
    qint64 id = 0;
    QString date;
    QString lieu;
    QString title;
    double price = 0;
    qint64 total = 0;
    QString image;
    QString annonce;
};

struct SubscriptionRow
{
    qint64 id = 0;
    qint64 accountId = 0;
    QString formule;
    qint64 total = 0;
    qint64 consomme = 0;
    qint64 restant = 0;
};

struct AccountResult
{
    qint64 id = 0; // > 0 on success
    QString error; // French text on failure
};

struct PurchaseResult
{
    bool ok = false;
    QString error; // French text on failure
    qint64 paymentId = 0;
    QString reference; // payment reference shown to the user
    QString datePaiement;
    qint64 objectId = 0; // rental, ticket or subscription id
    qint64 ticketNumero = 0;
    QString until; // end of the rental or subscription
};

// When and under which reference a purchase is recorded: by default now, under a new reference.
// The demo data records its purchases days ago, under references of its own.
struct PurchaseStamp
{
    QDateTime when; // invalid: now
    QString reference; // empty: a new one
    // The code of the payment intent the purchase uses up, in the purchase's own transaction;
    // the purchase is refused when that intent is unknown, used or expired.
    QString intent;
};

// A recorded payment with what it paid for, as its success page shows it again.
struct PaymentRecord
{
    QString objet; // "location", "ticket", "abonnement" or "changement"
    double montant = 0;
    QString mode;
    QString reference;
    QString datePaiement;
    QString title; // the film or event title, or the subscription's plan
    QString until; // end of the rental, or of the subscription as it stands now
    qint64 ticketNumero = 0;
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file, creates the schema, seeds the demo data on first use, and makes
    // sure at least `extraFilms` generated films exist.
    bool open(const QString &filePath, int extraFilms, QString *error);
    void close();
    bool isOpen() const;

    // Accounts
    // Registered at `now`, its password kept with `iterations` PBKDF2 rounds (the demo accounts
    // were registered months ago, with kDemoPasswordIterations).
    AccountResult createAccount(const QString &username, const QString &password,
                                const QString &contact, const QString &email, int iterations,
                                const QDateTime &now = QDateTime::currentDateTime());
    // The account of this user name and password. A user name without an account costs the same
    // work and gets the same answer as a wrong password. An account whose password was kept with
    // fewer than `iterations` rounds has it kept again with `iterations`.
    AccountResult login(const QString &username, const QString &password, int iterations);
    bool accountExists(qint64 id);
    std::optional<QJsonObject> accountData(qint64 id);
    bool forgotPasswordMatches(const QString &username, const QString &email);
    void recordLogout(qint64 id);
    // A new session token for the account, valid kTokenDays: 256 random bits in hex. Empty when
    // it could not be stored. The account's last sign-in is then now.
    QString issueToken(qint64 accountId);
    // The account of an issued token that has not expired by `now`.
    std::optional<qint64> tokenAccount(const QString &token,
                                       const QDateTime &now = QDateTime::currentDateTime());
    void revokeToken(const QString &token);
    bool deleteAccount(qint64 id);

    // Catalogue
    QByteArray moviesJson(MovieList which); // compact JSON array, cached
    QJsonArray rentedMovies(qint64 accountId);
    std::optional<MovieRow> movie(qint64 id);
    std::optional<MovieRow> movieByImage(const QString &image);
    std::optional<MovieRow> movieByAnnonce(const QString &annonce);
    std::optional<MovieRow> movieByStreamFolder(const QString &folder);
    qint64 movieCount();

    // Statistics
    QByteArray likesJson();
    QByteArray viewsJson();
    bool addLike(qint64 rate, qint64 movieId, qint64 accountId,
                 const QDateTime &now = QDateTime::currentDateTime());
    bool addView(qint64 duree, const QString &date, qint64 movieId, qint64 accountId);

    // Events and notifications
    QJsonArray events();
    QJsonArray ticketsOf(qint64 accountId);
    QJsonArray notifications();
    std::optional<EventRow> event(qint64 id);
    std::optional<EventRow> eventByImage(const QString &image);
    std::optional<EventRow> eventByAnnonce(const QString &annonce);

    // Subscriptions
    std::optional<double> planPrice(const QString &formule);
    std::optional<QString> currentPlan(qint64 accountId);
    QJsonArray subscriptionsWithPayments(qint64 accountId);
    std::optional<SubscriptionRow> subscription(qint64 id);

    // Purchases recorded by the payment page (and the demo data's, with stamps in the past)
    PurchaseResult rent(qint64 accountId, qint64 movieId, double montant, const QString &mode,
                        const PurchaseStamp &stamp = {});
    // `numero` 0: a random six-digit ticket number.
    PurchaseResult buyTicket(qint64 accountId, qint64 eventId, double montant, const QString &mode,
                             const PurchaseStamp &stamp = {}, qint64 numero = 0);
    PurchaseResult subscribe(qint64 accountId, const QString &formule, qint64 days, double montant,
                             const QString &mode, const PurchaseStamp &stamp = {});
    PurchaseResult upgrade(qint64 accountId, qint64 subscriptionId, const QString &formule,
                           qint64 days, double montant, const QString &mode,
                           const PurchaseStamp &stamp = {});
    // The payment with this reference, when it was paid through the intent of `code`.
    std::optional<PaymentRecord> paymentByReference(const QString &reference, const QString &code);

    // Payment intents: what one payment page may show and record, for one account, valid
    // kPaymentIntentMinutes from `now`. `fields` are the payment page's parameters. The code is
    // 128 random bits in hex (or `code` when given: the demo data's), and only its SHA-256 is
    // kept. Empty when it could not be stored.
    QString createPaymentIntent(qint64 accountId, const QHash<QString, QString> &fields,
                                const QDateTime &now = QDateTime::currentDateTime(),
                                const QString &code = {});
    // The fields of the intent of `code` when it exists, is unused and has not expired by `now`.
    std::optional<QHash<QString, QString>>
    openPaymentIntent(const QString &code, const QDateTime &now = QDateTime::currentDateTime());

private:
    struct Impl;
    Impl *d;
};

} // namespace zelvano::ls
