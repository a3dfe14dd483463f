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
#include <QVariant>

#include <atomic>
#include <cmath>

namespace zelvano::ls {

QString formatDateTime(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

namespace {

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
    "CREATE TABLE IF NOT EXISTS rentals ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id_compte INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " id_movie INTEGER NOT NULL,"
    " id_paiement INTEGER REFERENCES payments(id) ON DELETE SET NULL,"
    " date_debut TEXT NOT NULL, date_fin TEXT NOT NULL)",
};

const char kMovieColumns[]
    = "id, title, type, saison, episode, auteur, synopsis, categorie, prix, forfait, filename,"
      " annonce, image";

QJsonValue textOrNull(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(v.toString());
}

// Film object with the thirteen keys of the film record, from a query over kMovieColumns.
QJsonObject movieObject(const QSqlQuery &q)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), q.value(0).toLongLong());
    o.insert(QStringLiteral("title"), q.value(1).toString());
    o.insert(QStringLiteral("type"), q.value(2).toString());
    o.insert(QStringLiteral("saison"), textOrNull(q.value(3)));
    o.insert(QStringLiteral("episode"), textOrNull(q.value(4)));
    o.insert(QStringLiteral("auteur"), q.value(5).toString());
    o.insert(QStringLiteral("synopsis"), q.value(6).toString());
    o.insert(QStringLiteral("categorie"), q.value(7).toString());
    o.insert(QStringLiteral("prix"), q.value(8).toDouble());
    o.insert(QStringLiteral("forfait"), q.value(9).toString());
    o.insert(QStringLiteral("filename"), q.value(10).toString());
    o.insert(QStringLiteral("annonce"), q.value(11).toString());
    o.insert(QStringLiteral("image"), q.value(12).toString());
    return o;
}

MovieRow movieRow(const QSqlQuery &q)
{
    MovieRow m;
    m.id = q.value(0).toLongLong();
    m.title = q.value(1).toString();
    m.type = q.value(2).toString();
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

const char kEventColumns[] = "id, date, lieu, title, content, price, total, image, annonce";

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

QString newReference()
{
    const quint32 r = QRandomGenerator::global()->bounded(0x1000000u);
    return QStringLiteral("ZLV-%1-%2")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(r, 6, 16, QLatin1Char('0'))
        .toUpper();
}

std::atomic<int> connectionCounter {0};

} // namespace

struct Database::Impl
{
    QString connectionName;
    QSqlDatabase db;
    QHash<int, QByteArray> movieCache;

    bool exec(QSqlQuery &q, QString *error = nullptr)
    {
        if (q.exec())
            return true;
        const QString text = q.lastError().text();
        if (error)
            *error = text;
        qWarning("zelvano-local-service: SQL error: %s", qPrintable(text));
        return false;
    }

    QSqlQuery query(const QString &sql)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        return q;
    }

    // The first row of `columns` in `table` matching `condition` (placeholders bound to `values`
    // in order), read by `read`; nullopt when none matches.
    template<typename Read>
    auto firstRow(const char *columns, const QString &table, const QString &condition,
                  const QVariantList &values, Read read)
        -> std::optional<decltype(read(QSqlQuery()))>
    {
        QSqlQuery q = query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY id LIMIT 1")
                                .arg(QLatin1String(columns), table, condition));
        for (const QVariant &value : values)
            q.addBindValue(value);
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
        const auto begin = parseDateTime(start);
        qint64 elapsedDays = 0;
        if (begin) {
            const qint64 secs = begin->secsTo(QDateTime::currentDateTime());
            elapsedDays = secs < 0 ? 0 : secs / 86400;
        }
        s.consomme = std::clamp<qint64>(elapsedDays, 0, std::max<qint64>(total, 0));
        s.restant = total - s.consomme;
        return s;
    }

    static bool isCurrent(const QString &start, qint64 total)
    {
        const auto begin = parseDateTime(start);
        if (!begin)
            return false;
        const QDateTime now = QDateTime::currentDateTime();
        return *begin <= now && now < begin->addDays(total);
    }

    qint64 insertPayment(qint64 account, double montant, const QString &mode, const QString &objet,
                         const QString &reference, const QString &date, QString *error)
    {
        QSqlQuery q = query(QStringLiteral("INSERT INTO payments (id_compte, montant, "
                                           "mode_paiement, reference, date_paiement, objet)"
                                           " VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(account);
        q.addBindValue(montant);
        q.addBindValue(mode);
        q.addBindValue(reference);
        q.addBindValue(date);
        q.addBindValue(objet);
        if (!exec(q, error))
            return 0;
        return q.lastInsertId().toLongLong();
    }
};

Database::Database()
    : d(new Impl)
{
    d->connectionName = QStringLiteral("zelvano_local_service_%1").arg(++connectionCounter);
}

Database::~Database()
{
    close();
    delete d;
}

bool Database::open(const QString &filePath, int extraFilms, QString *error)
{
    close();
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(filePath);
    if (!d->db.open()) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(filePath, d->db.lastError().text());
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
        return false;
    }
    QSqlQuery pragma(d->db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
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

    QSqlQuery seeded(d->db);
    seeded.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'"));
    if (!seeded.next()) {
        if (!seedDemoData(d->db, error)) {
            close();
            return false;
        }
    }
    if (extraFilms > 0 && !ensureExtraFilms(d->db, extraFilms, error)) {
        close();
        return false;
    }
    d->movieCache.clear();
    return true;
}

void Database::close()
{
    if (d->db.isValid()) {
        d->db.close();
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
                                      const QString &contact, const QString &email)
{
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

    QSqlQuery exists = d->query(QStringLiteral("SELECT id FROM accounts WHERE username = ?"));
    exists.addBindValue(name);
    if (!d->exec(exists))
        return {0, QStringLiteral("Erreur interne du service")};
    if (exists.next())
        return {0, QStringLiteral("Ce nom d'utilisateur est déjà utilisé")};

    const PasswordHash ph = hashPassword(password);
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO accounts (username, contact, email, password_salt, password_hash,"
        " password_iterations, created_at, last_login) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString now = formatDateTime(QDateTime::currentDateTime());
    q.addBindValue(name);
    q.addBindValue(contact.isNull() ? QStringLiteral("") : contact.trimmed());
    q.addBindValue(email.trimmed());
    q.addBindValue(ph.salt);
    q.addBindValue(ph.hash);
    q.addBindValue(ph.iterations);
    q.addBindValue(now);
    q.addBindValue(now);
    if (!d->exec(q))
        return {0, QStringLiteral("Impossible de créer le compte")};
    return {q.lastInsertId().toLongLong(), QString()};
}

AccountResult Database::login(const QString &username, const QString &password)
{
    if (username.trimmed().isEmpty() || password.isEmpty())
        return {0, QStringLiteral("Veuillez saisir le nom d'utilisateur et le mot de passe")};
    QSqlQuery q = d->query(
        QStringLiteral("SELECT id, password_salt, password_hash, password_iterations FROM accounts"
                       " WHERE username = ?"));
    q.addBindValue(username.trimmed());
    if (!d->exec(q))
        return {0, QStringLiteral("Erreur interne du service")};
    if (!q.next()
        || !verifyPassword(password, q.value(1).toByteArray(), q.value(2).toByteArray(),
                           q.value(3).toInt())) {
        return {0, QStringLiteral("Nom d'utilisateur ou mot de passe incorrect")};
    }
    const qint64 id = q.value(0).toLongLong();
    QSqlQuery upd = d->query(QStringLiteral("UPDATE accounts SET last_login = ? WHERE id = ?"));
    upd.addBindValue(formatDateTime(QDateTime::currentDateTime()));
    upd.addBindValue(id);
    d->exec(upd);
    return {id, QString()};
}

bool Database::accountExists(qint64 id)
{
    QSqlQuery q = d->query(QStringLiteral("SELECT 1 FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    return d->exec(q) && q.next();
}

std::optional<QJsonObject> Database::accountData(qint64 id)
{
    QSqlQuery q = d->query(
        QStringLiteral("SELECT id, username, contact, email FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    QJsonObject o;
    o.insert(QStringLiteral("id"), q.value(0).toLongLong());
    o.insert(QStringLiteral("username"), q.value(1).toString());
    o.insert(QStringLiteral("contact"), q.value(2).toString());
    o.insert(QStringLiteral("email"), q.value(3).toString());
    return o;
}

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

namespace {

QString tokenHash(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString Database::issueToken(qint64 accountId)
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(secret.data()),
        reinterpret_cast<quint32 *>(secret.data() + secret.size()));
    const QString token = QString::fromLatin1(secret.toHex());
    QSqlQuery q = d->query(
        QStringLiteral("INSERT INTO tokens (hash, id_compte, expires) VALUES (?, ?, ?)"));
    q.addBindValue(tokenHash(token));
    q.addBindValue(accountId);
    q.addBindValue(formatDateTime(QDateTime::currentDateTime().addDays(kTokenDays)));
    return d->exec(q) ? token : QString();
}

std::optional<qint64> Database::tokenAccount(const QString &token, const QDateTime &now)
{
    QSqlQuery q
        = d->query(QStringLiteral("SELECT id_compte FROM tokens WHERE hash = ? AND expires > ?"));
    q.addBindValue(tokenHash(token));
    q.addBindValue(formatDateTime(now));
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

void Database::revokeToken(const QString &token)
{
    QSqlQuery q = d->query(QStringLiteral("DELETE FROM tokens WHERE hash = ?"));
    q.addBindValue(tokenHash(token));
    d->exec(q);
}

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
    const auto cached = d->movieCache.constFind(key);
    if (cached != d->movieCache.constEnd())
        return *cached;
    QString where;
    switch (which) {
    case MovieList::All:
        break;
    case MovieList::Free:
        where = QStringLiteral(" WHERE lower(forfait) LIKE '%gratuit%'");
        break;
    case MovieList::Rental:
        where = QStringLiteral(" WHERE lower(forfait) LIKE '%location%'");
        break;
    case MovieList::Subscription:
        where = QStringLiteral(" WHERE (forfait LIKE '%CLASSIQUE%' OR forfait LIKE '%PREMIUM%')"
                               " AND lower(forfait) NOT LIKE '%location%'"
                               " AND lower(forfait) NOT LIKE '%gratuit%'");
        break;
    }
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    QJsonArray array;
    if (q.exec(QStringLiteral("SELECT %1 FROM movies%2 ORDER BY id")
                   .arg(QLatin1String(kMovieColumns), where))) {
        while (q.next())
            array.append(movieObject(q));
    }
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    d->movieCache.insert(key, json);
    return json;
}

QJsonArray Database::rentedMovies(qint64 accountId)
{
    // One entry per film with a rental still running, in the order of the rentals.
    QSqlQuery q
        = d->query(QStringLiteral("SELECT %1 FROM movies m JOIN ("
                                  "  SELECT id_movie, MIN(id) AS first_rental FROM rentals"
                                  "  WHERE id_compte = ? AND date_debut <= ? AND date_fin > ?"
                                  "  GROUP BY id_movie) r ON r.id_movie = m.id"
                                  " ORDER BY r.first_rental")
                       .arg(QString::fromLatin1(kMovieColumns)
                                .replace(QStringLiteral("id,"), QStringLiteral("m.id,"))));
    const QString now = formatDateTime(QDateTime::currentDateTime());
    q.addBindValue(accountId);
    q.addBindValue(now);
    q.addBindValue(now);
    QJsonArray array;
    if (d->exec(q)) {
        while (q.next())
            array.append(movieObject(q));
    }
    return array;
}

std::optional<MovieRow> Database::movie(qint64 id)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"), QStringLiteral("id = ?"), {id},
                       movieRow);
}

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

std::optional<MovieRow> Database::movieByStreamFolder(const QString &folder)
{
    return d->firstRow(kMovieColumns, QStringLiteral("movies"),
                       QStringLiteral("filename = ? OR filename = ?"),
                       {folder + QStringLiteral(".m3u8"), folder}, movieRow);
}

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
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    QJsonArray array;
    if (q.exec(QStringLiteral("SELECT id, rate, id_movie, id_compte FROM likes ORDER BY id"))) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("rate"), q.value(1).toLongLong());
            o.insert(QStringLiteral("id_movie"), q.value(2).toLongLong());
            o.insert(QStringLiteral("id_compte"), q.value(3).toLongLong());
            array.append(o);
        }
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray Database::viewsJson()
{
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    QJsonArray array;
    if (q.exec(
            QStringLiteral("SELECT id, duree, date, id_movie, id_compte FROM views ORDER BY id"))) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("duree"), q.value(1).toLongLong());
            o.insert(QStringLiteral("date"), q.value(2).toString());
            o.insert(QStringLiteral("id_movie"), q.value(3).toLongLong());
            o.insert(QStringLiteral("id_compte"), q.value(4).toLongLong());
            array.append(o);
        }
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool Database::addLike(qint64 rate, qint64 movieId, qint64 accountId)
{
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO likes (rate, id_movie, id_compte, created_at) VALUES (?, ?, ?, ?)"));
    q.addBindValue(rate);
    q.addBindValue(movieId);
    q.addBindValue(accountId);
    q.addBindValue(formatDateTime(QDateTime::currentDateTime()));
    return d->exec(q);
}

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
    QSqlQuery q(d->db);
    QJsonArray array;
    if (q.exec(QStringLiteral("SELECT %1 FROM events ORDER BY date, id")
                   .arg(QLatin1String(kEventColumns)))) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("date"), q.value(1).toString());
            o.insert(QStringLiteral("lieu"), q.value(2).toString());
            o.insert(QStringLiteral("title"), q.value(3).toString());
            o.insert(QStringLiteral("content"), q.value(4).toString());
            o.insert(QStringLiteral("price"), q.value(5).toDouble());
            o.insert(QStringLiteral("total"), q.value(6).toLongLong());
            o.insert(QStringLiteral("image"), q.value(7).toString());
            o.insert(QStringLiteral("annonce"), q.value(8).toString());
            array.append(o);
        }
    }
    return array;
}

QJsonArray Database::ticketsOf(qint64 accountId)
{
    QSqlQuery q = d->query(QStringLiteral(
        "SELECT id, id_event, numero, id_paiement, id_compte FROM tickets WHERE id_compte = ?"
        " ORDER BY id"));
    q.addBindValue(accountId);
    QJsonArray array;
    if (d->exec(q)) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("id_event"), q.value(1).toLongLong());
            o.insert(QStringLiteral("numero"), q.value(2).toLongLong());
            o.insert(QStringLiteral("id_paiement"),
                     q.value(3).isNull() ? QJsonValue(QJsonValue::Null)
                                         : QJsonValue(q.value(3).toLongLong()));
            o.insert(QStringLiteral("id_compte"), q.value(4).toLongLong());
            array.append(o);
        }
    }
    return array;
}

QJsonArray Database::notifications()
{
    QSqlQuery q(d->db);
    QJsonArray array;
    if (q.exec(QStringLiteral(
            "SELECT id, title, date, content FROM notifications ORDER BY id DESC"))) {
        while (q.next()) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), q.value(0).toLongLong());
            o.insert(QStringLiteral("title"), q.value(1).toString());
            o.insert(QStringLiteral("date"), textOrNull(q.value(2)));
            o.insert(QStringLiteral("content"), q.value(3).toString());
            array.append(o);
        }
    }
    return array;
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
    QSqlQuery q = d->query(QStringLiteral("SELECT prix_mensuel FROM plans WHERE formule = ?"));
    q.addBindValue(formule);
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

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
        QJsonObject o;
        o.insert(QStringLiteral("id"), s.id);
        o.insert(QStringLiteral("formule"), s.formule);
        o.insert(QStringLiteral("total"), s.total);
        o.insert(QStringLiteral("consomme"), s.consomme);
        o.insert(QStringLiteral("restant"), s.restant);
        o.insert(QStringLiteral("montant"), q.value(4).toDouble());
        o.insert(QStringLiteral("date_paiement"), textOrNull(q.value(5)));
        o.insert(QStringLiteral("mode_paiement"), textOrNull(q.value(6)));
        o.insert(QStringLiteral("reference"), textOrNull(q.value(7)));
        array.append(o);
    }
    return array;
}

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

PurchaseResult Database::rent(qint64 accountId, qint64 movieId, double montant, const QString &mode)
{
    PurchaseResult r;
    QString error;
    if (!d->db.transaction()) {
        r.error = QStringLiteral("Erreur interne du service");
        return r;
    }
    const QDateTime now = QDateTime::currentDateTime();
    r.datePaiement = formatDateTime(now);
    r.reference = newReference();
    r.paymentId = d->insertPayment(accountId, montant, mode, QStringLiteral("location"),
                                   r.reference, r.datePaiement, &error);
    if (r.paymentId > 0) {
        QSqlQuery q = d->query(QStringLiteral(
            "INSERT INTO rentals (id_compte, id_movie, id_paiement, date_debut, date_fin)"
            " VALUES (?, ?, ?, ?, ?)"));
        r.until = formatDateTime(now.addDays(kRentalDays));
        q.addBindValue(accountId);
        q.addBindValue(movieId);
        q.addBindValue(r.paymentId);
        q.addBindValue(r.datePaiement);
        q.addBindValue(r.until);
        if (d->exec(q, &error)) {
            r.objectId = q.lastInsertId().toLongLong();
            r.ok = d->db.commit();
        }
    }
    if (!r.ok) {
        d->db.rollback();
        r.error = QStringLiteral("Le paiement n'a pas pu être enregistré");
    }
    return r;
}

PurchaseResult Database::buyTicket(qint64 accountId, qint64 eventId, double montant,
                                   const QString &mode)
{
    PurchaseResult r;
    QString error;
    if (!d->db.transaction()) {
        r.error = QStringLiteral("Erreur interne du service");
        return r;
    }
    // One place fewer; refused when none is left.
    QSqlQuery places = d->query(
        QStringLiteral("UPDATE events SET total = total - 1 WHERE id = ? AND total > 0"));
    places.addBindValue(eventId);
    if (!d->exec(places, &error) || places.numRowsAffected() != 1) {
        d->db.rollback();
        r.error = QStringLiteral("Il n'y a plus de place disponible pour cet événement");
        return r;
    }
    r.datePaiement = formatDateTime(QDateTime::currentDateTime());
    r.reference = newReference();
    r.paymentId = d->insertPayment(accountId, montant, mode, QStringLiteral("ticket"), r.reference,
                                   r.datePaiement, &error);
    if (r.paymentId > 0) {
        r.ticketNumero = QRandomGenerator::global()->bounded(100000, 1000000);
        QSqlQuery q = d->query(QStringLiteral(
            "INSERT INTO tickets (id_event, numero, id_paiement, id_compte) VALUES (?, ?, ?, ?)"));
        q.addBindValue(eventId);
        q.addBindValue(r.ticketNumero);
        q.addBindValue(r.paymentId);
        q.addBindValue(accountId);
        if (d->exec(q, &error)) {
            r.objectId = q.lastInsertId().toLongLong();
            r.ok = d->db.commit();
        }
    }
    if (!r.ok) {
        d->db.rollback();
        r.error = QStringLiteral("Le paiement n'a pas pu être enregistré");
    }
    return r;
}

PurchaseResult Database::subscribe(qint64 accountId, const QString &formule, qint64 days,
                                   double montant, const QString &mode)
{
    PurchaseResult r;
    QString error;
    if (!d->db.transaction()) {
        r.error = QStringLiteral("Erreur interne du service");
        return r;
    }
    const QDateTime now = QDateTime::currentDateTime();
    r.datePaiement = formatDateTime(now);
    r.reference = newReference();
    QSqlQuery q = d->query(QStringLiteral(
        "INSERT INTO subscriptions (id_compte, formule, total, date_debut) VALUES (?, ?, ?, ?)"));
    q.addBindValue(accountId);
    q.addBindValue(formule);
    q.addBindValue(days);
    q.addBindValue(r.datePaiement);
    if (d->exec(q, &error)) {
        r.objectId = q.lastInsertId().toLongLong();
        r.until = formatDateTime(now.addDays(days));
        r.paymentId = d->insertPayment(accountId, montant, mode, QStringLiteral("abonnement"),
                                       r.reference, r.datePaiement, &error);
        if (r.paymentId > 0) {
            QSqlQuery link
                = d->query(QStringLiteral("UPDATE payments SET id_subscription = ? WHERE id = ?"));
            link.addBindValue(r.objectId);
            link.addBindValue(r.paymentId);
            if (d->exec(link, &error))
                r.ok = d->db.commit();
        }
    }
    if (!r.ok) {
        d->db.rollback();
        r.error = QStringLiteral("Le paiement n'a pas pu être enregistré");
    }
    return r;
}

PurchaseResult Database::upgrade(qint64 accountId, qint64 subscriptionId, const QString &formule,
                                 qint64 days, double montant, const QString &mode)
{
    PurchaseResult r;
    const auto sub = subscription(subscriptionId);
    if (!sub || sub->accountId != accountId) {
        r.error = QStringLiteral("Abonnement introuvable pour ce compte");
        return r;
    }
    QString error;
    if (!d->db.transaction()) {
        r.error = QStringLiteral("Erreur interne du service");
        return r;
    }
    // The days already used stay as they were; from now on the subscription runs `days`
    // more days under the new plan.
    const qint64 newTotal = sub->consomme + days;
    QSqlQuery q
        = d->query(QStringLiteral("UPDATE subscriptions SET formule = ?, total = ? WHERE id = ?"));
    q.addBindValue(formule);
    q.addBindValue(newTotal);
    q.addBindValue(subscriptionId);
    const QDateTime now = QDateTime::currentDateTime();
    r.datePaiement = formatDateTime(now);
    r.reference = newReference();
    r.objectId = subscriptionId;
    r.until = formatDateTime(now.addDays(days));
    if (d->exec(q, &error)) {
        r.paymentId = d->insertPayment(accountId, montant, mode, QStringLiteral("changement"),
                                       r.reference, r.datePaiement, &error);
        if (r.paymentId > 0) {
            QSqlQuery link
                = d->query(QStringLiteral("UPDATE payments SET id_subscription = ? WHERE id = ?"));
            link.addBindValue(subscriptionId);
            link.addBindValue(r.paymentId);
            if (d->exec(link, &error))
                r.ok = d->db.commit();
        }
    }
    if (!r.ok) {
        d->db.rollback();
        r.error = QStringLiteral("Le paiement n'a pas pu être enregistré");
    }
    return r;
}

std::optional<PaymentRecord> Database::paymentByReference(const QString &reference)
{
    QSqlQuery q = d->query(QStringLiteral(
        "SELECT p.objet, p.montant, p.mode_paiement, p.reference, p.date_paiement,"
        " COALESCE(m.title, e.title, s.formule), r.date_fin, t.numero, s.total, s.date_debut"
        " FROM payments p"
        " LEFT JOIN rentals r ON r.id_paiement = p.id LEFT JOIN movies m ON m.id = r.id_movie"
        " LEFT JOIN tickets t ON t.id_paiement = p.id LEFT JOIN events e ON e.id = t.id_event"
        " LEFT JOIN subscriptions s ON s.id = p.id_subscription"
        " WHERE p.reference = ? ORDER BY p.id DESC LIMIT 1"));
    q.addBindValue(reference);
    if (!d->exec(q) || !q.next())
        return std::nullopt;
    PaymentRecord p;
    p.objet = q.value(0).toString();
    p.montant = q.value(1).toDouble();
    p.mode = q.value(2).toString();
    p.reference = q.value(3).toString();
    p.datePaiement = q.value(4).toString();
    p.title = q.value(5).toString();
    p.until = q.value(6).toString();
    p.ticketNumero = q.value(7).toLongLong();
    if (const auto start = parseDateTime(q.value(9).toString()))
        p.until = formatDateTime(start->addDays(q.value(8).toLongLong()));
    return p;
}

} // namespace zelvano::ls
