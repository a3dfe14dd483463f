/*
 * Stores the service's accounts, films, statistics, events, purchases and payment intents in one
 * SQLite file, and hands them out as JSON or as small row structs. Most reads go through
 * Impl::rows or Impl::firstRow, where a table of columns sets both the SELECT list and the meaning
 * of each position in a row. The purchase methods all run through Impl::purchase, which puts the
 * object bought, its payment and the use of its intent in one transaction. Dates are kept as
 * fixed-width text, which SQL compares directly. open() has to succeed before anything is read or
 * written.
 */
#include "database.h"

#include "password.h"
#include "seed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <functional>
#include <span>

namespace zelvano::ls {

// The fields have a fixed width and run from year to second, so text order is time order. Queries
// such as "expires > ?" depend on that, and a different format would break them. No time zone is
// written.
QString formatDateTime(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    // The pattern demands the full width: "2024-1-5 8:00:00" is refused here, which keeps stored
    // dates comparable as text.
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The pattern alone lets through digits that make no date: "2024-02-30 10:00:00" matches it
    // and is turned down here.
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

namespace {

// Run from top to bottom at each open. IF NOT EXISTS leaves existing tables alone, so a column
// added here does not reach a database file that already has the table. The ON DELETE rules work
// only because open() switches foreign keys on for the connection.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " username TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " contact TEXT NOT NULL DEFAULT '',"
    " email TEXT NOT NULL DEFAULT '',"
    " password_salt BLOB NOT NULL,"
    " password_hash BLOB NOT NULL,"
    " password_iterations INTEGER NOT NULL,"
    " created_at TEXT NOT NULL,"
    " last_login TEXT,"
    " last_logout TEXT)",
    "CREATE TABLE IF NOT EXISTS movies ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " title TEXT NOT NULL, type TEXT NOT NULL, saison TEXT, episode TEXT,"
    " auteur TEXT NOT NULL DEFAULT '', synopsis TEXT NOT NULL DEFAULT '',"
    " categorie TEXT NOT NULL DEFAULT '', prix REAL NOT NULL DEFAULT 0,"
    " forfait TEXT NOT NULL, filename TEXT NOT NULL, annonce TEXT NOT NULL DEFAULT '',"
    " image TEXT NOT NULL DEFAULT '', generated INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS movies_image ON movies(image)",
    "CREATE INDEX IF NOT EXISTS movies_filename ON movies(filename)",
    "CREATE INDEX IF NOT EXISTS movies_annonce ON movies(annonce)",
    // Session tokens: only their SHA-256 is kept, never the token itself.
    "CREATE TABLE IF NOT EXISTS tokens ("
    " hash TEXT PRIMARY KEY,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " expires TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS likes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, rate INTEGER NOT NULL,"
    " id_movie INTEGER NOT NULL,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " created_at TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS views ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, duree INTEGER NOT NULL, date TEXT NOT NULL,"
    " id_movie INTEGER NOT NULL,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, lieu TEXT NOT NULL,"
    " title TEXT NOT NULL, content TEXT NOT NULL, price REAL NOT NULL,"
    " total INTEGER NOT NULL, image TEXT NOT NULL DEFAULT '', annonce TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS events_image ON events(image)",
    "CREATE TABLE IF NOT EXISTS payments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " montant REAL NOT NULL, mode_paiement TEXT NOT NULL, reference TEXT NOT NULL,"
    " date_paiement TEXT NOT NULL, objet TEXT NOT NULL,"
    " id_subscription INTEGER REFERENCES subscriptions(id) ON DELETE CASCADE)",
    "CREATE INDEX IF NOT EXISTS payments_reference ON payments(reference)",
    "CREATE TABLE IF NOT EXISTS tickets ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, id_event INTEGER NOT NULL,"
    " numero INTEGER NOT NULL,"
    " id_paiement INTEGER REFERENCES payments(id) ON DELETE SET NULL,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS notifications ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, date TEXT,"
    " content TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS plans ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, formule TEXT NOT NULL UNIQUE,"
    " prix_mensuel REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS subscriptions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " formule TEXT NOT NULL, total INTEGER NOT NULL, date_debut TEXT NOT NULL)",
    // Payment intents: only the SHA-256 of their code is kept; `fields` is the JSON object of the
    // payment page's parameters; `id_paiement` the payment that used the intent up.
    "CREATE TABLE IF NOT EXISTS payment_intents ("
    " hash TEXT PRIMARY KEY,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " fields TEXT NOT NULL, expires TEXT NOT NULL, used TEXT,"
    " id_paiement INTEGER REFERENCES payments(id) ON DELETE CASCADE)",
    "CREATE INDEX IF NOT EXISTS payment_intents_payment ON payment_intents(id_paiement)",
    "CREATE TABLE IF NOT EXISTS rentals ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " id_movie INTEGER NOT NULL,"
    " id_paiement INTEGER REFERENCES payments(id) ON DELETE SET NULL,"
    " date_debut TEXT NOT NULL, date_fin TEXT NOT NULL)",
};

// How a column's value goes into JSON.
enum class Json { Int, Real, Text, TextOrNull, IntOrNull };
using enum Json;

// One selected column. The arrays of these drive both the SELECT list and the JSON object, so the
// two cannot drift apart.
struct Column
{
    const char *name; // the column, and the key of its value in JSON
    Json type;
};

using Columns = std::span<const Column>;

// Gives, for example, "id, rate, id_movie, id_compte". The order of the array becomes the order of
// the values in the row, which rowObject and the row readers count on.
QString columnList(Columns columns)
{
    QStringList names;
    for (const Column &c : columns)
        names.append(QLatin1String(c.name));
    return names.join(QStringLiteral(", "));
}

QJsonValue jsonValue(const QVariant &v, Json type)
{
    // Only the two OrNull types keep a database NULL as JSON null. In an Int or Real column it
    // becomes 0, and in a Text column an empty text.
    if (v.isNull() && (type == TextOrNull || type == IntOrNull))
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case Int:
    case IntOrNull:
        return v.toLongLong();
    case Real:
        return v.toDouble();
    case Text:
    case TextOrNull:
        break;
    }
    return v.toString();
}

// The current row of `q` as an object keyed by `columns`, which start at the row's column `first`.
QJsonObject rowObject(const QSqlQuery &q, Columns columns, int first = 0)
{
    QJsonObject o;
    // `first` moves on with each column, so the n-th column of the array reads the n-th value
    // counted from the starting position.
    for (const Column &c : columns)
        o.insert(QLatin1String(c.name), jsonValue(q.value(first++), c.type));
    return o;
}

// The thirteen keys of the film record.
const Column kMovieColumns[] = {
    {"id", Int},
    {"title", Text},
    {"type", Text},
    {"saison", TextOrNull},
    {"episode", TextOrNull},
    {"auteur", Text},
    {"synopsis", Text},
    {"categorie", Text},
    {"prix", Real},
    {"forfait", Text},
    {"filename", Text},
    {"annonce", Text},
    {"image", Text},
};

// Reads by position, so the numbers must follow kMovieColumns: a column inserted there shifts
// those after it. Position 6, the synopsis, is not kept in the struct.
MovieRow movieRow(const QSqlQuery &q)
{
    MovieRow m;
    m.id = q.value(0).toLongLong();
    m.title = q.value(1).toString();
    m.type = q.value(2).toString();
    // A film without a season has NULL here and gets an empty text, while the JSON lists send null
    // for it.
    m.saison = q.value(3).toString();
    m.episode = q.value(4).toString();
    m.auteur = q.value(5).toString();
    m.categorie = q.value(7).toString();
    m.prix = q.value(8).toDouble();
    m.forfait = q.value(9).toString();
    m.filename = q.value(10).toString();
    m.annonce = q.value(11).toString();
    m.image = q.value(12).toString();
    return m;
}

// eventRow reads these by position, so a change of order has to be made in both places.
const Column kEventColumns[] = {
    {"id", Int},     {"date", Text}, {"lieu", Text},  {"title", Text},   {"content", Text},
    {"price", Real}, {"total", Int}, {"image", Text}, {"annonce", Text},
};

const Column kAccountColumns[]
    = {{"id", Int}, {"username", Text}, {"contact", Text}, {"email", Text}};
const Column kLikeColumns[] = {{"id", Int}, {"rate", Int}, {"id_movie", Int}, {"id_compte", Int}};
const Column kViewColumns[]
    = {{"id", Int}, {"duree", Int}, {"date", Text}, {"id_movie", Int}, {"id_compte", Int}};
// The payment can be null: the tickets table sets it to NULL when the payment it points to is
// deleted.
const Column kTicketColumns[] = {{"id", Int},
                                 {"id_event", Int},
                                 {"numero", Int},
                                 {"id_paiement", IntOrNull},
                                 {"id_compte", Int}};
const Column kNotificationColumns[]
    = {{"id", Int}, {"title", Text}, {"date", TextOrNull}, {"content", Text}};
// What a subscription's payments add to it, in subscriptionsWithPayments.
const Column kSubscriptionPaymentColumns[] = {{"montant", Real},
                                              {"date_paiement", TextOrNull},
                                              {"mode_paiement", TextOrNull},
                                              {"reference", TextOrNull}};

// Position 4, the content, is skipped; the other numbers follow kEventColumns.
EventRow eventRow(const QSqlQuery &q)
{
    EventRow e;
    e.id = q.value(0).toLongLong();
    e.date = q.value(1).toString();
    e.lieu = q.value(2).toString();
    e.title = q.value(3).toString();
    e.price = q.value(5).toDouble();
    e.total = q.value(6).toLongLong();
    e.image = q.value(7).toString();
    e.annonce = q.value(8).toString();
    return e;
}

// `bytes` random bytes from the system's secure generator, in hex.
QString randomHex(int bytes)
{
    // The buffer is filled in words of 4 bytes, so `bytes` has to be a multiple of 4; the callers
    // here use 16 and 32. The text is twice as long: 32 bytes give 64 hex digits.
    QByteArray secret(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(secret.data()),
        reinterpret_cast<quint32 *>(secret.data() + secret.size()));
    return QString::fromLatin1(secret.toHex());
}

// Tokens and intent codes are kept as their SHA-256 only.
QString secretHash(const QString &secret)
{
    // No salt is added, so the same secret gives the same hash each time and its row can be found
    // with "WHERE hash = ?".
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The day of the payment and 128 random bits: no one can guess another payment's reference.
QString newReference(const QDate &date)
{
    // A payment made on 31 January 2024 gets "ZLV-20240131-" followed by 32 hex digits in
    // capitals.
    return QStringLiteral("ZLV-%1-%2")
        .arg(date.toString(QStringLiteral("yyyyMMdd")), randomHex(16).toUpper());
}

// Qt keeps connections in one list by name for the whole process. The count gives each Database a
// name of its own, and being atomic it does so even when they are created in different threads.
std::atomic<int> connectionCounter {0};

} // namespace

// The connection and the helpers shared by the methods of Database: running statements, turning
// rows into JSON or structs, and grouping writes into transactions.
struct Database::Impl
{
    QString connectionName;
    QSqlDatabase db;
    // The finished JSON of each film list, keyed by the MovieList value. It is emptied by open()
    // and close() only, so code that changes the movies table in between must clear it as well.
    QHash<int, QByteArray> movieCache;
    // How many inTransaction calls are under way, one inside another; 0 means that none is open.
    int transactionDepth = 0;

    bool exec(QSqlQuery &q, QString *error = nullptr)
    {
        if (q.exec())
            return true;
        // A failure is logged whether or not the caller asked for its text, so callers that ignore
        // the result still leave a trace.
        const QString text = q.lastError().text();
        if (error)
            *error = text;
        qWarning("zelvano-local-service: SQL error: %s", qPrintable(text));
        return false;
    }

    QSqlQuery query(const QString &sql)
    {
        QSqlQuery q(db);
        // Rows can only be read forwards, once, with next(); in return the driver does not have to
        // keep the rows already passed.
        q.setForwardOnly(true);
        q.prepare(sql);
        return q;
    }

    // The rows of `sql`, whose %1 stands for the list of `columns` and whose placeholders are
    // bound to `values` in order, as objects keyed by `columns`.
    QJsonArray rows(const QString &sql, Columns columns, const QVariantList &values = {})
    {
        // Only the column names are put into the text of the statement. Values coming from
        // requests are bound instead, so nothing in them is read as SQL.
        QSqlQuery q = query(sql.arg(columnList(columns)));
        for (const QVariant &value : values)
            q.addBindValue(value);
        QJsonArray array;
        if (exec(q)) {
            while (q.next())
                array.append(rowObject(q, columns));
        }
        // A failed query gives an empty array, just like one that matched nothing; the difference
        // shows only in the log.
        return array;
    }

    // The first row of `columns` in `table` matching `condition` (placeholders bound to `values`
    // in order), read by `read`; nullopt when none matches.
    template<typename Read>
    auto firstRow(Columns columns, const QString &table, const QString &condition,
                  const QVariantList &values, Read read)
        -> std::optional<decltype(read(QSqlQuery()))>
    {
        // `table` and `condition` become part of the statement, so they must be texts fixed in the
        // code, with outside values bound. Ordering by id makes the answer stable when several
        // rows match: the lowest id is taken.
        QSqlQuery q = query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id LIMIT 1")
                                .arg(columnList(columns), table, condition));
        for (const QVariant &value : values)
            q.addBindValue(value);
        // A failed query and a missing row both come back as nullopt.
        if (!exec(q) || !q.next())
            return std::nullopt;
        return read(q);
    }

    // Subscription with its usage computed against now.
    SubscriptionRow usage(qint64 id, qint64 account, const QString &formule, qint64 total,
                          const QString &start) const
    {
        SubscriptionRow s;
        s.id = id;
        s.accountId = account;
        s.formule = formule;
        s.total = total;
        // A start that cannot be read leaves the usage at 0 days, and so the whole total
        // remaining.
        const auto begin = parseDateTime(start);
        qint64 elapsedDays = 0;
        if (begin) {
            // Only full days count: a start 2 days and 5 hours ago is 190800 seconds, and 190800 /
            // 86400 gives 2. A start in the future gives 0.
            const qint64 secs = begin->secsTo(QDateTime::currentDateTime());
            elapsedDays = secs < 0 ? 0 : secs / 86400;
        }
        // The days used never exceed the total: 45 days into a subscription of 30 gives 30 used
        // and 0 left. The inner max keeps the upper bound from falling below 0, a case std::clamp
        // does not allow.
        s.consomme = std::clamp<qint64>(elapsedDays, 0, std::max<qint64>(total, 0));
        s.restant = total - s.consomme;
        return s;
    }

    // Tells whether a subscription is running now. A start that cannot be read counts as not
    // running.
    static bool isCurrent(const QString &start, qint64 total)
    {
        const auto begin = parseDateTime(start);
        if (!begin)
            return false;
        const QDateTime now = QDateTime::currentDateTime();
        // The start belongs to the period and the end does not: 30 days from 1 January 10:00 run
        // out at exactly 31 January 10:00.
        return *begin <= now && now < begin->addDays(total);
    }

    // NotStarted means that no step was run. Failed covers both steps that returned false and a
    // commit that was refused.
    enum class Outcome { Done, Failed, NotStarted };

    // Runs `steps` in one transaction, committed when they return true and rolled back when they
    // return false. Steps run inside a transaction already open (the demo data is seeded in one)
    // join it: the outermost one commits or rolls back.
    Outcome inTransaction(const std::function<bool()> &steps)
    {
        // Only the call that finds the depth at 0 opens the transaction and ends it.
        const bool outermost = transactionDepth == 0;
        if (outermost && !db.transaction())
            return Outcome::NotStarted;
        ++transactionDepth;
        bool ok = steps();
        --transactionDepth;
        // A nested call neither commits nor rolls back; it only reports its result. The steps
        // around it have to pass a failure on by returning false, or the outer call commits the
        // part that was written.
        if (outermost) {
            // A commit that fails is treated like a failed step and rolled back, so the connection
            // is not left inside an open transaction.
            ok = ok && db.commit();
            if (!ok)
                db.rollback();
        }
        return ok ? Outcome::Done : Outcome::Failed;
    }

    // A purchase paid at `stamp`: `steps` record what it pays for and its payment (insertPayment)
    // in one transaction, and may put why they refused it in the result's error.
    PurchaseResult
    purchase(const PurchaseStamp &stamp,
             const std::function<bool(PurchaseResult &, const QDateTime &now)> &steps)
    {
        PurchaseResult r;
        // A stamp may bring its own time and reference; what it leaves out is filled in here. The
        // same instant is used for the payment, the dates of the object bought and the expiry
        // check of the intent.
        const QDateTime now = stamp.when.isValid() ? stamp.when : QDateTime::currentDateTime();
        r.datePaiement = formatDateTime(now);
        r.reference = stamp.reference.isEmpty() ? newReference(now.date()) : stamp.reference;
        const auto recorded = [&] {
            // The steps come first because useIntent stores r.paymentId, which insertPayment sets.
            // If the intent is then refused, the payment and the object just written are rolled
            // back with it.
            return steps(r, now) && (stamp.intent.isEmpty() || useIntent(stamp.intent, r, now));
        };
        switch (inTransaction(recorded)) {
        case Outcome::Done:
            r.ok = true;
            break;
        case Outcome::NotStarted:
            r.error = QStringLiteral("Erreur interne du service");
            break;
        // A reason given by the steps or by useIntent is kept; the general text is used only when
        // there is none.
        case Outcome::Failed:
            if (r.error.isEmpty())
                r.error = QStringLiteral("Le paiement n'a pas pu être enregistré");
            break;
        }
        // After a failure the result can still hold a reference, a date or ids of rows that were
        // rolled back, so callers have to look at `ok` first.
        return r;
    }

    // Uses up the intent of `code` for the payment of `r`: refused when it is unknown, used
    // already or expired.
    bool useIntent(const QString &code, PurchaseResult &r, const QDateTime &now)
    {
        // The check and the marking are one UPDATE, so an intent can pay only once: a second
        // attempt finds `used` filled and changes no row. An intent whose expiry equals the
        // current second is already refused.
        QSqlQuery q = query(QStringLiteral("UPDATE payment_intents SET used = ?, id_paiement = ?"
                                           " WHERE hash = ? AND used IS NULL AND expires > ?"));
        q.addBindValue(formatDateTime(now));
        q.addBindValue(r.paymentId);
        q.addBindValue(secretHash(code));
        q.addBindValue(formatDateTime(now));
        // The hash is the primary key, so the count is 0 or 1; 0 means unknown, used or expired.
        if (exec(q) && q.numRowsAffected() == 1)
            return true;
        r.error = QStringLiteral("Cette demande de paiement a déjà été utilisée ou a expiré");
        return false;
    }

    // The payment of purchase `r` (its reference and date), tied to subscription `subscription`
    // when it pays for one.
    bool insertPayment(PurchaseResult &r, qint64 account, double montant, const QString &mode,
                       const QString &objet, qint64 subscription = 0)
    {
        // The reference and date come from purchase(), which sets them before it runs the steps.
        QSqlQuery q
            = query(QStringLiteral("INSERT INTO payments (id_compte, montant, mode_paiement,"
                                   " reference, date_paiement, objet, id_subscription)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(account);
        q.addBindValue(montant);
        q.addBindValue(mode);
        q.addBindValue(r.reference);
        q.addBindValue(r.datePaiement);
        q.addBindValue(objet);
        // Without a subscription the column is left NULL; a 0 would break the foreign key, as it
        // names no subscription.
        q.addBindValue(subscription > 0 ? QVariant(subscription) : QVariant());
        if (!exec(q))
            return false;
        // Rentals and tickets store this id, and useIntent ties the intent to it, so the payment
        // has to be inserted before them.
        r.paymentId = q.lastInsertId().toLongLong();
        return true;
    }
};

Database::Database()
    : d(new Impl)
{
    // The name is chosen once and used again each time this object is reopened.
    d->connectionName = QStringLiteral("zelvano_local_service_%1").arg(++connectionCounter);
}

Database::~Database()
{
    close();
    delete d;
}

// Opens or creates the database file, brings its tables into being and fills in the starting data.
// On failure the connection is closed again and false is returned, so the object is either fully
// open or closed.
bool Database::open(const QString &filePath, int extraFilms, QString *error)
{
    // An object that is already open lets go of its file first; otherwise the connection name
    // would be taken.
    close();
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(filePath);
    if (!d->db.open()) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(filePath, d->db.lastError().text());
        // Qt expects no handle to a connection to remain when the connection is removed, so the
        // member is reset first.
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
        return false;
    }
    QSqlQuery pragma(d->db);
    // Write-ahead logging lets other connections read while one is writing.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // SQLite keeps this setting per connection, not in the file, so it has to be given at each
    // open. Without it, deleting an account would leave its tokens, payments and other rows
    // behind.
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"));

    for (const char *sql : kSchema) {
        QSqlQuery q(d->db);
        if (!q.exec(QString::fromUtf8(sql))) {
            if (error)
                *error = QStringLiteral("schema: %1").arg(q.lastError().text());
            close();
            return false;
        }
    }

    // The demo data and the generated films are each written in one transaction.
    const auto write = [&](const char *what, const std::function<bool()> &steps) {
        const Impl::Outcome outcome = d->inTransaction(steps);
        // The steps are given `error` themselves and report their own failures; only a transaction
        // that could not start is described here.
        if (outcome == Impl::Outcome::NotStarted && error)
            *error = QStringLiteral("%1: cannot start a transaction").arg(QLatin1String(what));
        return outcome == Impl::Outcome::Done;
    };
    QSqlQuery seeded(d->db);
    seeded.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'"));
    // The demo data is written only while meta has no 'seeded' row, so reopening a seeded file
    // does not add it again.
    if (!seeded.next() && !write("seed", [&] { return seedDemoData(*this, d->db, error); })) {
        close();
        return false;
    }
    // Unlike the demo data, this runs at each open that asks for extra films, whether or not the
    // file was seeded before.
    if (extraFilms > 0
        && !write("extra films", [&] { return ensureExtraFilms(d->db, extraFilms, error); })) {
        close();
        return false;
    }
    // The film lists have to be built after the steps above, which can add films.
    d->movieCache.clear();
    return true;
}

void Database::close()
{
    // An object never opened, or closed already, has no valid handle and skips this part, so
    // close() can be called repeatedly.
    if (d->db.isValid()) {
        d->db.close();
        // The handle is dropped before the connection is removed by name, in the order Qt
        // requires.
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
    }
    d->movieCache.clear();
}

bool Database::isOpen() const
{
    return d->db.isValid() && d->db.isOpen();
}

// ---------------------------------------------------------------- accounts

AccountResult Database::createAccount(const QString &username, const QString &password,
                                      const QString &contact, const QString &email, int iterations,
                                      const QDateTime &now)
{
    // The name is stored trimmed, and login trims as well, so blanks typed around it never matter.
    // The password is taken exactly as given.
    const QString name = username.trimmed();
    if (name.isEmpty())
        return {0, QStringLiteral("Le nom d'utilisateur est obligatoire")};
    if (name.size() > 60)
        return {0, QStringLiteral("Le nom d'utilisateur est trop long (60 caractères au plus)")};
    if (password.size() < 6)
        return {0, QStringLiteral("Le mot de passe doit contenir au moins 6 caractères")};
    static const QRegularExpression emailRe(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!emailRe.match(email.trimmed()).hasMatch())
        return {0, QStringLiteral("Adresse e-mail invalide")};

    // Looked up before the costly hashing, so that a taken name gets its own message. The column
    // ignores case, so "Bob" is taken once "bob" exists. The UNIQUE rule of the table still stops
    // a name that slips in between this query and the insert.
    QSqlQuery exists = d->query(QStringLiteral("SELECT id FROM accounts WHERE username = ?"));
    exists.addBindValue(name);
    if (!d->exec(exists))
        return {0, QStringLiteral("Erreur interne du service")};
    if (exists.next())
        return {0, QStringLiteral("Ce nom d'utilisateur est déjà utilisé")};

    const PasswordHash ph = hashPassword(password, iterations);
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO accounts (username, contact, email, password_salt, password_hash,"
        " password_iterations, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(name);
    // A null QString would be bound as SQL NULL, which the contact column does not accept.
    q.addBindValue(contact.isNull() ? QStringLiteral("") : contact.trimmed());
    q.addBindValue(email.trimmed());
    q.addBindValue(ph.salt);
    q.addBindValue(ph.hash);
    // The number of iterations is kept with the hash because login needs that same number to check
    // the password, even after the configured one has changed.
    q.addBindValue(ph.iterations);
    q.addBindValue(formatDateTime(now));
    if (!d->exec(q))
        return {0, QStringLiteral("Impossible de créer le compte")};
    return {q.lastInsertId().toLongLong(), QString()};
}

// Returns the account's id, or 0 with a message to show. It also brings the stored hash up to
// `iterations` when it was made with fewer.
AccountResult Database::login(const QString &username, const QString &password, int iterations)
{
    if (username.trimmed().isEmpty() || password.isEmpty())
        return {0, QStringLiteral("Veuillez saisir le nom d'utilisateur et le mot de passe")};
    QSqlQuery q = d->query(
        QStringLiteral("SELECT id, password_salt, password_hash, password_iterations FROM accounts"
                       " WHERE username = ?"));
    q.addBindValue(username.trimmed());
    if (!d->exec(q))
        return {0, QStringLiteral("Erreur interne du service")};
    // An unknown name and a wrong password share this answer, so the text does not reveal which
    // names exist.
    const AccountResult refused {0, QStringLiteral("Nom d'utilisateur ou mot de passe incorrect")};
    if (!q.next()) {
        spendVerification(password, iterations);
        return refused;
    }
    const qint64 id = q.value(0).toLongLong();
    const int kept = q.value(3).toInt();
    // Checked with the iterations stored for this account, not with the current setting.
    if (!verifyPassword(password, q.value(1).toByteArray(), q.value(2).toByteArray(), kept))
        return refused;
    // The password is known in clear only at this moment, so the hash is raised here. A row kept
    // at 1000 iterations with 2000 asked for is hashed again; one kept at a higher number is left
    // as it is.
    if (kept < iterations) {
        const PasswordHash ph = hashPassword(password, iterations);
        QSqlQuery raise = d->query(QStringLiteral("UPDATE accounts SET password_salt = ?,"
                                                  " password_hash = ?, password_iterations = ?"
                                                  " WHERE id = ?"));
        raise.addBindValue(ph.salt);
        raise.addBindValue(ph.hash);
        raise.addBindValue(ph.iterations);
        raise.addBindValue(id);
        // The result is not looked at because the sign-in is already valid: if the update fails,
        // the old hash still works and the next sign-in tries again.
        d->exec(raise);
    }
    return {id, QString()};
}

// Also false when the query fails, so callers take an unreadable account for a missing one.
bool Database::accountExists(qint64 id)
{
    QSqlQuery q = d->query(QStringLiteral("SELECT 1 FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    return d->exec(q) && q.next();
}

// Only the four columns of kAccountColumns leave the table; the salt, the hash and the iterations
// are not among them.
std::optional<QJsonObject> Database::accountData(qint64 id)
{
    const QJsonArray rows
        = d->rows(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?"), kAccountColumns, {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject();
}

// The name is compared without regard to case by the column's own rule, and the e-mail by lowering
// both sides.
bool Database::forgotPasswordMatches(const QString &username, const QString &email)
{
    QSqlQuery q = d->query(
        QStringLiteral("SELECT 1 FROM accounts WHERE username = ? AND lower(email) = lower(?)"));
    q.addBindValue(username.trimmed());
    q.addBindValue(email.trimmed());
    return d->exec(q) && q.next();
}

void Database::recordLogout(qint64 id)
{
    QSqlQuery q = d->query(QStringLiteral("UPDATE accounts SET last_logout = ? WHERE id = ?"));
    q.addBindValue(formatDateTime(QDateTime::currentDateTime()));
    q.addBindValue(id);
    d->exec(q);
}

// Adds a session for the account and returns its token, or an empty text if it could not be
// stored. Earlier tokens stay valid, so an account can be signed in from several places at once.
QString Database::issueToken(qint64 accountId)
{
    const QString token = randomHex(32);
    const QDateTime now = QDateTime::currentDateTime();
    QSqlQuery q = d->query(
        QStringLiteral("INSERT INTO tokens (hash, id_compte, expires) VALUES (?, ?, ?)"));
    q.addBindValue(secretHash(token));
    // The row holds the hash and the account only; the token itself exists nowhere but in the
    // value returned.
    q.addBindValue(accountId);
    q.addBindValue(formatDateTime(now.addDays(kTokenDays)));
    if (!d->exec(q))
        return QString();
    QSqlQuery signedIn
        = d->query(QStringLiteral("UPDATE accounts SET last_login = ? WHERE id = ?"));
    signedIn.addBindValue(formatDateTime(now));
    signedIn.addBindValue(accountId);
    // A failure here leaves last_login out of date but does not undo the session, whose token is
    // already stored.
    d->exec(signedIn);
    return token;
}

// Gives the account a token stands for. An unknown token, an expired one and a failed query all
// give nullopt, and the caller treats each as not signed in.
std::optional<qint64> Database::tokenAccount(const QString &token, const QDateTime &now)
{
    QSqlQuery q
        = d->query(QStringLiteral("SELECT id_compte FROM tokens WHERE hash = ? AND expires > ?"));
    q.addBindValue(secretHash(token));
    q.addBindValue(formatDateTime(now));
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// A token that is not in the table changes nothing.
void Database::revokeToken(const QString &token)
{
    QSqlQuery q = d->query(QStringLiteral("DELETE FROM tokens WHERE hash = ?"));
    q.addBindValue(secretHash(token));
    d->exec(q);
}

// The rows that refer to the account go with it through ON DELETE CASCADE: tokens, likes, views,
// payments, tickets, subscriptions, intents and rentals. False when no such account existed or the
// statement failed.
bool Database::deleteAccount(qint64 id)
{
    QSqlQuery q = d->query(QStringLiteral("DELETE FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    return d->exec(q) && q.numRowsAffected() > 0;
}

// ---------------------------------------------------------------- catalogue

QByteArray Database::moviesJson(MovieList which)
{
    const int key = int(which);
    // The first request for a list builds it and later ones get the same bytes, without a query.
    const auto cached = d->movieCache.constFind(key);
    if (cached != d->movieCache.constEnd())
        return *cached;
    QString where;
    switch (which) {
    case MovieList::All:
        break;
    // A film is chosen by the words in its forfait, and lower() makes the test ignore case.
    case MovieList::Free:
        where = QStringLiteral(" WHERE lower(forfait) LIKE '%gratuit%'");
        break;
    case MovieList::Rental:
        where = QStringLiteral(" WHERE lower(forfait) LIKE '%location%'");
        break;
    // A film that can also be rented or is free is left out: "CLASSIQUE" is listed here, while
    // "CLASSIQUE, Location" is found only in the rental list.
    case MovieList::Subscription:
        where = QStringLiteral(" WHERE (forfait LIKE '%CLASSIQUE%' OR forfait LIKE '%PREMIUM%')"
                               " AND lower(forfait) NOT LIKE '%location%'"
                               " AND lower(forfait) NOT LIKE '%gratuit%'");
        break;
    }
    // The whole statement, LIKE patterns included, passes through arg() in rows(). A "%" followed
    // by a digit in one of the patterns would be taken for a placeholder.
    const QJsonArray array
        = d->rows(QStringLiteral("SELECT %1 FROM movies") + where + QStringLiteral(" ORDER BY id"),
                  kMovieColumns);
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    d->movieCache.insert(key, json);
    return json;
}

QJsonArray Database::rentedMovies(qint64 accountId)
{
    // One entry per film with a rental still running, in the order of the rentals.
    const QString now = formatDateTime(QDateTime::currentDateTime());
    // A film rented twice appears once, placed by its earliest running rental. The subquery
    // exposes only id_movie and first_rental, so the plain column names put in for %1 can only
    // mean those of movies. A rental ends at date_fin itself, which is no longer included.
    return d->rows(QStringLiteral("SELECT %1 FROM movies m JOIN ("
                                  "  SELECT id_movie, MIN(id) AS first_rental FROM rentals"
                                  "  WHERE id_compte = ? AND date_debut <= ? AND date_fin > ?"
                                  "  GROUP BY id_movie) r ON r.id_movie = m.id"
                                  " ORDER BY r.first_rental"),
                   kMovieColumns, {accountId, now, now});
}

std::optional<MovieRow> Database::movie(qint64 id)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"), QStringLiteral("id = ?"), {id},
                       movieRow);
}

// Nothing makes an image unique among films; when several share one, the film with the lowest id
// is returned.
std::optional<MovieRow> Database::movieByImage(const QString &image)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"), QStringLiteral("image = ?"),
                       {image}, movieRow);
}

std::optional<MovieRow> Database::movieByAnnonce(const QString &annonce)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"), QStringLiteral("annonce = ?"),
                       {annonce}, movieRow);
}

// Finds the film a stream folder belongs to, whether its filename is stored as the playlist or as
// the bare folder: "abc" matches both "abc.m3u8" and "abc".
std::optional<MovieRow> Database::movieByStreamFolder(const QString &folder)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"),
                       QStringLiteral("filename = ? OR filename = ?"),
                       {folder + QStringLiteral(".m3u8"), folder}, movieRow);
}

// A failed query counts as 0 films.
qint64 Database::movieCount()
{
    QSqlQuery q(d->db);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM movies")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

// ---------------------------------------------------------------- statistics

QByteArray Database::likesJson()
{
    // Built afresh on each call, unlike the film lists, because addLike changes this table while
    // the service runs.
    return QJsonDocument(d->rows(QStringLiteral("SELECT %1 FROM likes ORDER BY id"), kLikeColumns))
        .toJson(QJsonDocument::Compact);
}

QByteArray Database::viewsJson()
{
    return QJsonDocument(d->rows(QStringLiteral("SELECT %1 FROM views ORDER BY id"), kViewColumns))
        .toJson(QJsonDocument::Compact);
}

// Each call adds a row. The table has no rule against several likes by one account for the same
// film.
bool Database::addLike(qint64 rate, qint64 movieId, qint64 accountId, const QDateTime &now)
{
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO likes (rate, id_movie, id_compte, created_at) VALUES (?, ?, ?, ?)"));
    q.addBindValue(rate);
    q.addBindValue(movieId);
    q.addBindValue(accountId);
    q.addBindValue(formatDateTime(now));
    return d->exec(q);
}

// The date is stored as received, so the caller has to check its form first, as the newView
// endpoint does.
bool Database::addView(qint64 duree, const QString &date, qint64 movieId, qint64 accountId)
{
    QSqlQuery q = d->query(
        QStringLiteral("INSERT INTO views (duree, date, id_movie, id_compte) VALUES (?, ?, ?, ?)"));
    q.addBindValue(duree);
    q.addBindValue(date);
    q.addBindValue(movieId);
    q.addBindValue(accountId);
    return d->exec(q);
}

// ---------------------------------------------------------------- events

QJsonArray Database::events()
{
    // The dates sort correctly as text; the id settles the order of events at the same moment.
    return d->rows(QStringLiteral("SELECT %1 FROM events ORDER BY date, id"), kEventColumns);
}

QJsonArray Database::ticketsOf(qint64 accountId)
{
    return d->rows(QStringLiteral("SELECT %1 FROM tickets WHERE id_compte = ? ORDER BY id"),
                   kTicketColumns, {accountId});
}

// Highest ids first, so the notifications added last come at the top.
QJsonArray Database::notifications()
{
    return d->rows(QStringLiteral("SELECT %1 FROM notifications ORDER BY id DESC"),
                   kNotificationColumns);
}

std::optional<EventRow> Database::event(qint64 id)
{
    return d->firstRow(kEventColumns, QStringLiteral("events"), QStringLiteral("id = ?"), {id},
                       eventRow);
}

std::optional<EventRow> Database::eventByImage(const QString &image)
{
    return d->firstRow(kEventColumns, QStringLiteral("events"), QStringLiteral("image = ?"),
                       {image}, eventRow);
}

std::optional<EventRow> Database::eventByAnnonce(const QString &annonce)
{
    return d->firstRow(kEventColumns, QStringLiteral("events"), QStringLiteral("annonce = ?"),
                       {annonce}, eventRow);
}

// ---------------------------------------------------------------- subscriptions

std::optional<double> Database::planPrice(const QString &formule)
{
    // The plan's name has to match exactly, capitals included, since this column does not ignore
    // case as the account names do.
    QSqlQuery q = d->query(QStringLiteral("SELECT prix_mensuel FROM plans WHERE formule = ?"));
    q.addBindValue(formule);
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

// Picks the plan to show when several subscriptions overlap. The rows come with the latest start
// first, so the first running one is the default choice.
std::optional<QString> Database::currentPlan(qint64 accountId)
{
    QSqlQuery q = d->query(
        QStringLiteral("SELECT formule, total, date_debut FROM subscriptions WHERE id_compte = ?"
                       " ORDER BY date_debut DESC, id DESC"));
    q.addBindValue(accountId);
    if (!d->exec(q))
        return std::nullopt;
    std::optional<QString> best;
    while (q.next()) {
        const QString formule = q.value(0).toString();
        // The number of days and the start are tested here because the table stores no end date to
        // filter on.
        if (!Impl::isCurrent(q.value(2).toString(), q.value(1).toLongLong()))
            continue;
        // A running PREMIUM wins over a running CLASSIQUE; otherwise the most recent.
        if (!best
            || (formule.toUpper().contains(QLatin1String("PREMIUM"))
                && !best->toUpper().contains(QLatin1String("PREMIUM")))) {
            best = formule;
        }
    }
    return best;
}

QJsonArray Database::subscriptionsWithPayments(qint64 accountId)
{
    // The amount adds up all payments of the subscription, changes of plan included: 10 for the
    // start and 5 for a change give 15. The date, mode and reference are those of the payment with
    // the highest id. Without a payment the amount is 0 and the other three are null.
    QSqlQuery q = d->query(QStringLiteral(
        "SELECT s.id, s.formule, s.total, s.date_debut,"
        " (SELECT COALESCE(SUM(p.montant), 0) FROM payments p WHERE p.id_subscription = s.id),"
        " (SELECT p.date_paiement FROM payments p WHERE p.id_subscription = s.id ORDER BY p.id "
        "DESC LIMIT 1),"
        " (SELECT p.mode_paiement FROM payments p WHERE p.id_subscription = s.id ORDER BY p.id "
        "DESC LIMIT 1),"
        " (SELECT p.reference FROM payments p WHERE p.id_subscription = s.id ORDER BY p.id DESC "
        "LIMIT 1)"
        " FROM subscriptions s WHERE s.id_compte = ? ORDER BY s.date_debut DESC, s.id DESC"));
    q.addBindValue(accountId);
    QJsonArray array;
    if (!d->exec(q))
        return array;
    while (q.next()) {
        const SubscriptionRow s
            = d->usage(q.value(0).toLongLong(), accountId, q.value(1).toString(),
                       q.value(2).toLongLong(), q.value(3).toString());
        // Positions 0 to 3 describe the subscription and go through usage(); the payment values
        // start at position 4, in the order of kSubscriptionPaymentColumns.
        QJsonObject o = rowObject(q, kSubscriptionPaymentColumns, 4);
        o.insert(QStringLiteral("id"), s.id);
        o.insert(QStringLiteral("formule"), s.formule);
        o.insert(QStringLiteral("total"), s.total);
        o.insert(QStringLiteral("consomme"), s.consomme);
        o.insert(QStringLiteral("restant"), s.restant);
        array.append(o);
    }
    return array;
}

// Looks the subscription up by its id alone. The owner is in the result, and a caller acting for
// one account has to compare it, as upgrade() does.
std::optional<SubscriptionRow> Database::subscription(qint64 id)
{
    QSqlQuery q = d->query(QStringLiteral(
        "SELECT id, id_compte, formule, total, date_debut FROM subscriptions WHERE id = ?"));
    q.addBindValue(id);
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    return d->usage(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                    q.value(3).toLongLong(), q.value(4).toString());
}

// ---------------------------------------------------------------- purchases

PurchaseResult Database::rent(qint64 accountId, qint64 movieId, double montant, const QString &mode,
                              const PurchaseStamp &stamp)
{
    // The payment is written first because the rental stores its id. If the rental then fails, the
    // payment is rolled back with it.
    return d->purchase(stamp, [&](PurchaseResult &r, const QDateTime &now) {
        if (!d->insertPayment(r, accountId, montant, mode, QStringLiteral("location")))
            return false;
        QSqlQuery q = d->query(QStringLiteral(
            "INSERT INTO rentals (id_compte, id_movie, id_paiement, date_debut, date_fin)"
            " VALUES (?, ?, ?, ?, ?)"));
        r.until = formatDateTime(now.addDays(kRentalDays));
        q.addBindValue(accountId);
        q.addBindValue(movieId);
        q.addBindValue(r.paymentId);
        // The rental starts at the very instant of the payment, and its end is counted from that
        // same instant.
        q.addBindValue(r.datePaiement);
        q.addBindValue(r.until);
        if (!d->exec(q))
            return false;
        r.objectId = q.lastInsertId().toLongLong();
        return true;
    });
}

// Takes a place, records the payment and then the ticket, in one transaction. A positive `numero`
// is used as the ticket's number; otherwise one is drawn.
PurchaseResult Database::buyTicket(qint64 accountId, qint64 eventId, double montant,
                                   const QString &mode, const PurchaseStamp &stamp, qint64 numero)
{
    return d->purchase(stamp, [&](PurchaseResult &r, const QDateTime &) {
        // One place fewer; refused when none is left.
        QSqlQuery places = d->query(
            QStringLiteral("UPDATE events SET total = total - 1 WHERE id = ? AND total > 0"));
        places.addBindValue(eventId);
        // The condition in the UPDATE keeps the count from going below 0: with one place left the
        // first buyer changes a row and the next changes none. An unknown event changes none
        // either and gets the same message.
        if (!d->exec(places) || places.numRowsAffected() != 1) {
            r.error = QStringLiteral("Il n'y a plus de place disponible pour cet événement");
            return false;
        }
        // Leaving here gives the place back too, since the UPDATE above belongs to the same
        // transaction.
        if (!d->insertPayment(r, accountId, montant, mode, QStringLiteral("ticket")))
            return false;
        // The upper bound is excluded, so a drawn number runs from 100000 to 999999 and has six
        // digits.
        r.ticketNumero = numero > 0 ? numero : QRandomGenerator::global()->bounded(100000, 1000000);
        QSqlQuery q = d->query(QStringLiteral(
            "INSERT INTO tickets (id_event, numero, id_paiement, id_compte) VALUES (?, ?, ?, ?)"));
        q.addBindValue(eventId);
        q.addBindValue(r.ticketNumero);
        q.addBindValue(r.paymentId);
        q.addBindValue(accountId);
        if (!d->exec(q))
            return false;
        r.objectId = q.lastInsertId().toLongLong();
        return true;
    });
}

PurchaseResult Database::subscribe(qint64 accountId, const QString &formule, qint64 days,
                                   double montant, const QString &mode, const PurchaseStamp &stamp)
{
    return d->purchase(stamp, [&](PurchaseResult &r, const QDateTime &now) {
        // The reverse of the order in rent(): here the payment stores the id of the subscription,
        // so the subscription has to exist first.
        QSqlQuery q = d->query(QStringLiteral("INSERT INTO subscriptions (id_compte, formule, "
                                              "total, date_debut) VALUES (?, ?, ?, ?)"));
        q.addBindValue(accountId);
        q.addBindValue(formule);
        q.addBindValue(days);
        // The subscription starts at the date of its payment, which usage() and isCurrent() later
        // count from.
        q.addBindValue(r.datePaiement);
        if (!d->exec(q))
            return false;
        r.objectId = q.lastInsertId().toLongLong();
        r.until = formatDateTime(now.addDays(days));
        return d->insertPayment(r, accountId, montant, mode, QStringLiteral("abonnement"),
                                r.objectId);
    });
}

PurchaseResult Database::upgrade(qint64 accountId, qint64 subscriptionId, const QString &formule,
                                 qint64 days, double montant, const QString &mode,
                                 const PurchaseStamp &stamp)
{
    // Read before the transaction starts, so that a wrong subscription is refused without any
    // write. The usage found here is also what the new total is built on.
    const auto sub = subscription(subscriptionId);
    // A subscription of another account is reported as not found, without saying that it exists.
    if (!sub || sub->accountId != accountId) {
        PurchaseResult r;
        r.error = QStringLiteral("Abonnement introuvable pour ce compte");
        return r;
    }
    return d->purchase(stamp, [&](PurchaseResult &r, const QDateTime &now) {
        // The days already used stay as they were; from now on the subscription runs `days`
        // more days under the new plan.
        QSqlQuery q = d->query(
            QStringLiteral("UPDATE subscriptions SET formule = ?, total = ? WHERE id = ?"));
        q.addBindValue(formule);
        // The start date does not move, so the used days have to be part of the new total: 12 days
        // used and 30 bought give a total of 42, of which 30 remain.
        q.addBindValue(sub->consomme + days);
        q.addBindValue(subscriptionId);
        r.objectId = subscriptionId;
        r.until = formatDateTime(now.addDays(days));
        return d->exec(q)
            && d->insertPayment(r, accountId, montant, mode, QStringLiteral("changement"),
                                subscriptionId);
    });
}

std::optional<PaymentRecord> Database::paymentByReference(const QString &reference,
                                                          const QString &code)
{
    // A payment is for a film, an event or a subscription, so the LEFT JOINs leave the other kinds
    // NULL and COALESCE takes the title that is there. The join on payment_intents is strict: the
    // payment is found only with the code of the intent that paid for it, and one made without an
    // intent is not found at all.
    QSqlQuery q = d->query(QStringLiteral(
        "SELECT p.objet, p.montant, p.mode_paiement, p.reference, p.date_paiement,"
        " COALESCE(m.title, e.title, s.formule), r.date_fin, t.numero, s.total, s.date_debut"
        " FROM payments p"
        " LEFT JOIN rentals r ON r.id_paiement = p.id LEFT JOIN movies m ON m.id = r.id_movie"
        " LEFT JOIN tickets t ON t.id_paiement = p.id LEFT JOIN events e ON e.id = t.id_event"
        " LEFT JOIN subscriptions s ON s.id = p.id_subscription"
        " JOIN payment_intents i ON i.id_paiement = p.id"
        " WHERE p.reference = ? AND i.hash = ? ORDER BY p.id DESC LIMIT 1"));
    q.addBindValue(reference);
    q.addBindValue(secretHash(code));
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    PaymentRecord p;
    p.objet = q.value(0).toString();
    p.montant = q.value(1).toDouble();
    p.mode = q.value(2).toString();
    p.reference = q.value(3).toString();
    p.datePaiement = q.value(4).toString();
    p.title = q.value(5).toString();
    // Filled for a rental only; the other kinds have no date_fin and start out empty.
    p.until = q.value(6).toString();
    // 0 when the payment was not for a ticket.
    p.ticketNumero = q.value(7).toLongLong();
    // A subscription has a start, so its end is computed from it: a start of 2024-01-01 08:00:00
    // with a total of 30 ends on 2024-01-31 08:00:00. For the other kinds the start is NULL,
    // parseDateTime gives nothing and the value above stays.
    if (const auto start = parseDateTime(q.value(9).toString()))
        p.until = formatDateTime(start->addDays(q.value(8).toLongLong()));
    return p;
}

QString Database::createPaymentIntent(qint64 accountId, const QHash<QString, QString> &fields,
                                      const QDateTime &now, const QString &code)
{
    // A caller may supply the code; otherwise 16 random bytes make one of 32 hex digits.
    const QString secret = code.isEmpty() ? randomHex(16) : code;
    QJsonObject stored;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        stored.insert(it.key(), it.value());
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO payment_intents (hash, id_compte, fields, expires) VALUES (?, ?, ?, ?)"));
    q.addBindValue(secretHash(secret));
    q.addBindValue(accountId);
    q.addBindValue(QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    q.addBindValue(formatDateTime(now.addSecs(kPaymentIntentMinutes * 60)));
    // This is the only moment the code is available in clear; an empty text tells the caller that
    // nothing was stored.
    return d->exec(q) ? secret : QString();
}

// Gives the fields of an intent that can still be paid, without using it up, so a page can be
// shown more than once. Only useIntent marks it, and it checks the same conditions again at the
// time of payment.
std::optional<QHash<QString, QString>> Database::openPaymentIntent(const QString &code,
                                                                   const QDateTime &now)
{
    if (code.isEmpty())
        return std::nullopt;
    QSqlQuery q = d->query(QStringLiteral("SELECT fields FROM payment_intents"
                                          " WHERE hash = ? AND used IS NULL AND expires > ?"));
    q.addBindValue(secretHash(code));
    q.addBindValue(formatDateTime(now));
    // An unknown, a used and an expired code cannot be told apart from the result.
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    const QJsonObject stored = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
    QHash<QString, QString> fields;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        fields.insert(it.key(), it.value().toString());
    return fields;
}

} // namespace zelvano::ls
