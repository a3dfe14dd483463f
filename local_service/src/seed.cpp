#include "seed.h"

#include "database.h"
#include "password.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zelvano::ls {

namespace {

struct FilmSeed
{
    const char *slug;
    const char *title;
    const char *auteur;
    const char *categorie;
    const char *forfait;
    double prix;
    bool trailer;
    const char *synopsis;
};

// Films, in the order of their ids (1..28).
const FilmSeed kFilms[] = {
    // Gratuit
    {"baobab_kedougou", "Le Baobab de Kédougou", "Aminata Sy", "Drame", "Gratuit", 0, true,
     "Au pied d'un baobab millénaire, trois générations d'une famille du Sénégal oriental "
     "se retrouvent pour décider du sort de la terre de leurs ancêtres."},
    {"marche_treichville", "Marché de Treichville", "Koffi Ahoussou", "Comédie", "Gratuit", 0, true,
     "Une vendeuse de pagnes au caractère bien trempé affronte un promoteur qui veut raser "
     "le marché le plus animé d'Abidjan."},
    {"pecheurs_joal", "Les Pêcheurs de Joal", "Ousmane Faye", "Documentaire", "Gratuit", 0, false,
     "Des pirogues colorées, la houle et le courage : une saison de pêche aux côtés des "
     "hommes et des femmes de la Petite-Côte."},
    {"taxi_ouaga", "Un Taxi pour Ouaga", "Rasmané Ouédraogo", "Comédie", "Gratuit", 0, true,
     "Un chauffeur de taxi philosophe traverse Ouagadougou avec une mariée en retard, "
     "une chèvre et un secret bien gardé."},
    {"voix_du_griot", "La Voix du Griot", "Bakary Kouyaté", "Musical", "Gratuit", 0, true,
     "Un jeune rappeur de Bamako découvre qu'il descend d'une lignée de griots et doit "
     "choisir entre la scène et la tradition."},
    {"matin_cotonou", "Premier Matin à Cotonou", "Rachida Adjovi", "Drame", "Gratuit", 0, false,
     "Court métrage. Le premier jour d'une jeune institutrice dans une école de quartier, "
     "entre doutes et éclats de rire."},
    // CLASSIQUE
    {"soleil_sur_dakar", "Soleil sur Dakar", "Mariama Ndiaye", "Drame", "CLASSIQUE", 0, true,
     "Revenue de Paris après quinze ans d'absence, Khady redécouvre sa ville natale et "
     "une famille qui ne l'a jamais attendue."},
    {"enfant_de_bamako", "L'Enfant de Bamako", "Seydou Traoré", "Drame", "CLASSIQUE", 0, true,
     "Moussa, douze ans, parcourt les rues de Bamako pour retrouver le vélo volé qui fait "
     "vivre toute sa famille."},
    {"train_kisangani", "Le Dernier Train pour Kisangani", "Jean-Pierre Mbuyi", "Aventure",
     "CLASSIQUE", 0, true,
     "Le long du fleuve Congo, un cheminot à la veille de la retraite conduit un convoi "
     "dont personne ne veut qu'il arrive."},
    {"coeurs_abidjan", "Cœurs d'Abidjan", "Adjoua Kouassi", "Romance", "CLASSIQUE", 0, true,
     "Une architecte et un musicien de zouglou que tout oppose se rencontrent sur le pont "
     "Houphouët-Boigny un soir d'orage."},
    {"masques_bobo", "Les Masques de Bobo", "Issa Sanou", "Thriller", "CLASSIQUE", 0, false,
     "À la veille du festival des masques, un antiquaire est retrouvé mort. Une inspectrice "
     "venue de la capitale mène l'enquête."},
    {"fleuve_niger", "Fleuve Niger", "Hamadoun Maïga", "Aventure", "CLASSIQUE", 0, true,
     "De Ségou à Gao, deux frères descendent le fleuve en pinasse pour ramener le corps "
     "de leur père dans son village."},
    {"nuit_blanche_yaounde", "Nuit blanche à Yaoundé", "Clarisse Ngo Mbock", "Comédie", "CLASSIQUE",
     0, true,
     "Une nuit de coupure de courant, quatre colocataires et un mariage à organiser pour "
     "le lendemain matin."},
    {"secret_medina", "Le Secret de la Médina", "Youssef Benali", "Policier", "CLASSIQUE", 0, true,
     "Dans les ruelles de Fès, un restaurateur de manuscrits anciens met la main sur un "
     "document que beaucoup voudraient voir disparaître."},
    {"route_valparaiso", "La Route de Valparaíso", "Lucía Ferrer", "Drame", "CLASSIQUE", 0, false,
     "Cinéma du monde. Une pianiste chilienne traverse les Andes pour rendre une lettre "
     "vieille de quarante ans."},
    // PREMIUM
    {"lions_teranga", "Les Lions de la Téranga", "Cheikh Diop", "Sport", "PREMIUM", 0, true,
     "L'épopée d'une équipe de football de quartier de Pikine jusqu'à la finale du "
     "championnat national."},
    {"kigali_mille_collines", "Kigali, mille collines", "Aline Uwase", "Historique", "PREMIUM", 0,
     true,
     "Vingt ans après, une photographe revient sur les collines de son enfance et retrouve "
     "les visages qu'elle avait saisis."},
    {"or_de_kumasi", "L'Or de Kumasi", "Kwame Asante", "Thriller", "PREMIUM", 0, true,
     "Un trésor royal ashanti disparaît du musée de Kumasi. Un ancien faussaire est le seul "
     "à pouvoir le retrouver."},
    {"etoiles_tombouctou", "Les Étoiles de Tombouctou", "Fatoumata Cissé", "Science-fiction",
     "PREMIUM", 0, true,
     "En 2090, les manuscrits de Tombouctou contiennent la clé d'un signal venu des étoiles."},
    {"mumbai_express", "Mumbai Express", "Ravi Menon", "Action", "PREMIUM", 0, false,
     "Cinéma du monde. Un conducteur de train de banlieue de Mumbai se retrouve au cœur "
     "d'un complot qui menace toute la ville."},
    {"jardin_de_kyoto", "Le Jardin de Kyoto", "Haruki Tanabe", "Drame", "PREMIUM", 0, true,
     "Cinéma du monde. Un vieux jardinier et une étudiante sénégalaise apprennent l'un de "
     "l'autre au fil des saisons."},
    {"reine_de_saba", "La Reine de Saba", "Tesfaye Bekele", "Épopée", "PREMIUM", 0, true,
     "Des hauts plateaux d'Éthiopie à Jérusalem, la légende de la reine Makeda racontée "
     "comme jamais."},
    // Location
    {"roi_de_segou", "Le Roi de Ségou", "Boubacar Coulibaly", "Historique", "Location", 2000, true,
     "Au XVIIIe siècle, l'ascension de Biton Coulibaly, fondateur du royaume bambara de Ségou."},
    {"sang_ebene", "Sang d'Ébène", "Nadège Ekra", "Policier", "Location", 1500, true,
     "Une avocate de Douala défend un homme que tout accuse, et découvre que l'affaire la "
     "touche de près."},
    {"casablanca_blues", "Casablanca Blues", "Leïla Amrani", "Romance", "Location", 2500, true,
     "Un trompettiste de jazz et une chanteuse de chaâbi réinventent la musique dans un "
     "club de Casablanca."},
    {"harmattan", "Harmattan", "Idrissa Zongo", "Drame", "Location", 1000, false,
     "Quand souffle l'harmattan, un berger peul et sa fille doivent choisir entre la "
     "transhumance et la ville."},
    {"festin_de_lome", "Le Festin de Lomé", "Efua Mensah", "Comédie", "Location", 1500, true,
     "Une cheffe togolaise a trois jours pour sauver son restaurant en préparant le banquet "
     "d'un ministre capricieux."},
    {"capitaine_sahara", "Capitaine Sahara", "Mohamed Ag Ahmed", "Aventure", "Location", 3000, true,
     "Un convoyeur touareg guide une équipe de cinéma perdue à travers le désert du Ténéré."},
};

struct EpisodeSeed
{
    int saison;
    int episode;
    const char *name;
    const char *synopsis;
};

struct SeriesSeed
{
    const char *slug;
    const char *title;
    const char *auteur;
    const char *categorie;
    const char *forfait;
    double prix;
    const char *pitch;
    QList<EpisodeSeed> episodes; // in storage order (some deliberately out of order)
};

QList<SeriesSeed> seriesSeeds()
{
    return {
        {"gardiens_sahel",
         "Les Gardiens du Sahel",
         "Oumar Sall",
         "Aventure",
         "CLASSIQUE",
         0,
         "Une brigade de gardes forestiers protège les derniers éléphants du Gourma.",
         {{2, 1, "La saison sèche", "Les points d'eau s'assèchent et le troupeau se divise."},
          {1, 2, "Les traces", "Aïcha relève des empreintes qui ne devraient pas être là."},
          {1, 1, "L'appel du désert", "Une nouvelle recrue rejoint la brigade à Hombori."},
          {2, 2, "Le passage", "La brigade escorte le troupeau vers le lac Banzena."},
          {1, 3, "La nuit des braconniers", "Une embuscade tourne mal dans la réserve."}}},
        {"nuits_de_lagos",
         "Nuits de Lagos",
         "Chidi Okafor",
         "Thriller",
         "PREMIUM",
         0,
         "Une journaliste de Lagos enquête sur les nuits les plus dangereuses de la ville.",
         {{1, 2, "Victoria Island", "Un témoin disparaît avant l'aube."},
          {0, 1, "Épisode spécial : les origines", "Comment Ngozi est devenue journaliste."},
          {2, 1, "Third Mainland Bridge", "Une course-poursuite au-dessus de la lagune."},
          {1, 1, "Eko", "Une photo publiée par erreur met Ngozi en danger."},
          {2, 2, "Lekki", "La vérité éclate au péage de Lekki."}}},
        {"contes_savane",
         "Contes de la Savane",
         "Awa Konaté",
         "Animation",
         "Gratuit",
         0,
         "Les contes d'Afrique de l'Ouest racontés aux enfants, avec Leuk le lièvre.",
         {{1, 3, "Leuk et l'hyène", "Bouki l'hyène croit avoir trouvé un festin."},
          {1, 1, "Leuk le malin", "Comment le lièvre devint le plus rusé de la savane."},
          {1, 2, "Le baobab qui parlait", "Un arbre très vieux a un secret à confier."}}},
        {"kinshasa_connexion",
         "Kinshasa Connexion",
         "Patrice Lumbala",
         "Policier",
         "Location",
         1000,
         "Deux policiers que tout oppose démantèlent un réseau de contrebande sur le fleuve.",
         {{1, 1, "Le port de Matadi", "Un conteneur arrive vide, ou presque."},
          {1, 2, "Matonge", "La piste mène au cœur de la nuit kinoise."}}},
    };
}

struct EventSeed
{
    int dayOffset;
    const char *time;
    const char *title;
    const char *lieu;
    double price;
    int total;
    const char *image;
    const char *annonce;
    const char *content;
};

const EventSeed kEvents[] = {
    {10, "20:00:00", "Nuit du cinéma africain", "Institut français, Dakar", 5000, 150,
     "nuit_cinema_africain.jpg", "nuit_cinema_africain.mp4",
     "Une nuit entière de projections, de la comédie ivoirienne au drame sahélien, en présence "
     "de plusieurs réalisateurs du catalogue ZELVANO."},
    {3, "19:30:00", "Projection en plein air : Soleil sur Dakar", "Place de l'Obélisque, Dakar",
     2000, 300, "plein_air_dakar.jpg", "",
     "Apportez votre natte : une séance sur grand écran, sous les étoiles, ouverte à toute la "
     "famille."},
    {21, "18:00:00", "Rencontre avec Mariama Ndiaye", "Ciné Majestic, Abidjan", 3500, 80,
     "rencontre_ndiaye.jpg", "rencontre_ndiaye.mp4",
     "La réalisatrice de « Soleil sur Dakar » revient sur son parcours, suivi d'une séance de "
     "dédicaces."},
    {-5, "21:00:00", "Ciné-concert : La Voix du Griot", "Palais de la Culture, Treichville", 4000,
     200, "cine_concert_griot.jpg", "",
     "Le film projeté avec l'orchestre en direct : kora, balafon et beatbox."},
    {-30, "15:00:00", "Marathon séries : Nuits de Lagos", "Canal Olympia, Lomé", 2500, 0,
     "marathon_lagos.jpg", "marathon_lagos.mp4",
     "Les deux saisons d'une traite, avec petit-déjeuner offert aux plus courageux."},
    {45, "20:30:00", "Avant-première : L'Or de Kumasi", "Ciné Burkina, Ouagadougou", 4999.5, 120,
     "avant_premiere_kumasi.jpg", "avant_premiere_kumasi.mp4",
     "Découvrez le nouveau thriller de Kwame Asante avant tout le monde, en présence de "
     "l'équipe du film."},
    {60, "09:00:00", "Atelier jeunes réalisateurs", "Maison des jeunes, Cotonou", 1000, 0,
     "atelier_realisateurs.jpg", "",
     "Trois jours pour écrire, tourner et monter un court métrage. Atelier complet."},
};

struct NotificationSeed
{
    int dayOffset; // relative to now; INT_MIN = no date
    const char *title;
    const char *content;
};

const NotificationSeed kNotifications[] = {
    {-20, "Bienvenue sur ZELVANO",
     "Le meilleur du cinéma africain et du monde, en streaming et en location. Bon visionnage !"},
    {-7, "Nouveau : Contes de la Savane",
     "Les contes de Leuk le lièvre arrivent gratuitement pour toute la famille."},
    {-3, "Nuits de Lagos — saison 2",
     "La saison 2 est disponible pour les abonnés PREMIUM, avec un épisode spécial inédit."},
    {INT_MIN, "Maintenance programmée",
     "Le service sera brièvement indisponible dimanche entre 2 h et 4 h du matin."},
    {-1, "Offre PREMIUM", "Passez en PREMIUM et profitez de la qualité Full HD sur quatre écrans."},
    {0, "Nouvel événement : Nuit du cinéma africain",
     "Réservez votre place pour la Nuit du cinéma africain à Dakar."},
};

bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = QStringLiteral("seed: %1").arg(q.lastError().text());
    return false;
}

qint64 insertAccount(QSqlDatabase &db, const QString &username, const QString &password,
                     const QString &contact, const QString &email, QString *error)
{
    // The demo accounts' passwords are published in the README, so a high work factor
    // would protect nothing; a low one keeps a fresh start (tests) fast. Accounts made
    // through newAccount use kPasswordIterations.
    const PasswordHash ph = hashPassword(password, kDemoPasswordIterations);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO accounts (username, contact, email, password_salt, password_hash,"
        " password_iterations, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(username);
    q.addBindValue(contact);
    q.addBindValue(email);
    q.addBindValue(ph.salt);
    q.addBindValue(ph.hash);
    q.addBindValue(ph.iterations);
    q.addBindValue(formatDateTime(QDateTime::currentDateTime().addDays(-120)));
    if (!run(q, error))
        return 0;
    return q.lastInsertId().toLongLong();
}

qint64 insertMovie(QSqlQuery &q, const QString &title, const QString &type, const QVariant &saison,
                   const QVariant &episode, const QString &auteur, const QString &synopsis,
                   const QString &categorie, double prix, const QString &forfait,
                   const QString &filename, const QString &annonce, const QString &image,
                   bool generated, QString *error)
{
    // A null QString binds as SQL NULL: text columns get "" instead.
    const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    q.bindValue(0, text(title));
    q.bindValue(1, text(type));
    q.bindValue(2, saison);
    q.bindValue(3, episode);
    q.bindValue(4, text(auteur));
    q.bindValue(5, text(synopsis));
    q.bindValue(6, text(categorie));
    q.bindValue(7, prix);
    q.bindValue(8, text(forfait));
    q.bindValue(9, text(filename));
    q.bindValue(10, text(annonce));
    q.bindValue(11, text(image));
    q.bindValue(12, generated ? 1 : 0);
    if (!run(q, error))
        return 0;
    return q.lastInsertId().toLongLong();
}

const char kInsertMovie[]
    = "INSERT INTO movies (title, type, saison, episode, auteur, synopsis, categorie, prix,"
      " forfait, filename, annonce, image, generated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)";

qint64 addPayment(QSqlDatabase &db, qint64 account, double montant, const QString &mode,
                  const QString &reference, const QDateTime &when, const QString &objet,
                  QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO payments (id_compte, montant, mode_paiement, reference, date_paiement, objet)"
        " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(account);
    q.addBindValue(montant);
    q.addBindValue(mode);
    q.addBindValue(reference);
    q.addBindValue(formatDateTime(when));
    q.addBindValue(objet);
    if (!run(q, error))
        return 0;
    return q.lastInsertId().toLongLong();
}

bool addSubscription(QSqlDatabase &db, qint64 account, const QString &formule, int days,
                     const QDateTime &start, double montant, const QString &mode,
                     const QString &reference, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO subscriptions (id_compte, formule, total, date_debut) VALUES (?, ?, ?, ?)"));
    q.addBindValue(account);
    q.addBindValue(formule);
    q.addBindValue(days);
    q.addBindValue(formatDateTime(start));
    if (!run(q, error))
        return false;
    const qint64 subId = q.lastInsertId().toLongLong();
    const qint64 pay = addPayment(db, account, montant, mode, reference, start,
                                  QStringLiteral("abonnement"), error);
    if (pay == 0)
        return false;
    QSqlQuery link(db);
    link.prepare(QStringLiteral("UPDATE payments SET id_subscription = ? WHERE id = ?"));
    link.addBindValue(subId);
    link.addBindValue(pay);
    return run(link, error);
}

bool addRental(QSqlDatabase &db, qint64 account, qint64 movie, double prix, const QDateTime &start,
               const QString &reference, QString *error)
{
    const qint64 pay = addPayment(db, account, prix, QStringLiteral("Wave"), reference, start,
                                  QStringLiteral("location"), error);
    if (pay == 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO rentals (id_compte, id_movie, id_paiement, date_debut, date_fin)"
        " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(account);
    q.addBindValue(movie);
    q.addBindValue(pay);
    q.addBindValue(formatDateTime(start));
    q.addBindValue(formatDateTime(start.addDays(kRentalDays)));
    return run(q, error);
}

bool addTicket(QSqlDatabase &db, qint64 account, qint64 event, qint64 numero, double price,
               const QDateTime &when, const QString &reference, QString *error)
{
    const qint64 pay = addPayment(db, account, price, QStringLiteral("Orange Money"), reference,
                                  when, QStringLiteral("ticket"), error);
    if (pay == 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO tickets (id_event, numero, id_paiement, id_compte) VALUES (?, ?, ?, ?)"));
    q.addBindValue(event);
    q.addBindValue(numero);
    q.addBindValue(pay);
    q.addBindValue(account);
    return run(q, error);
}

} // namespace

bool seedDemoData(QSqlDatabase &db, QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = QStringLiteral("seed: cannot start a transaction");
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    bool ok = true;

    // Plans
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO plans (formule, prix_mensuel) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("CLASSIQUE"));
        q.addBindValue(2500.0);
        ok = ok && run(q, error);
        q.addBindValue(QStringLiteral("PREMIUM"));
        q.addBindValue(5000.0);
        ok = ok && run(q, error);
    }

    // Films (ids 1..28) then series episodes (ids 29..)
    QSqlQuery mq(db);
    mq.prepare(QString::fromLatin1(kInsertMovie));
    for (const FilmSeed &f : kFilms) {
        if (!ok)
            break;
        const QString slug = QString::fromLatin1(f.slug);
        ok = insertMovie(mq, QString::fromUtf8(f.title), QStringLiteral("Film"), QVariant(),
                         QVariant(), QString::fromUtf8(f.auteur), QString::fromUtf8(f.synopsis),
                         QString::fromUtf8(f.categorie), f.prix, QString::fromUtf8(f.forfait),
                         slug + QStringLiteral(".m3u8"),
                         f.trailer ? slug + QStringLiteral(".mp4") : QString(),
                         slug + QStringLiteral(".jpg"), false, error)
            != 0;
    }
    for (const SeriesSeed &s : seriesSeeds()) {
        for (const EpisodeSeed &e : s.episodes) {
            if (!ok)
                break;
            const QString base = QStringLiteral("%1_s%2e%3")
                                     .arg(QString::fromLatin1(s.slug))
                                     .arg(e.saison)
                                     .arg(e.episode);
            const QString synopsis
                = QStringLiteral("Épisode %1 : %2 — %3 %4")
                      .arg(e.episode)
                      .arg(QString::fromUtf8(e.name), QString::fromUtf8(e.synopsis),
                           QString::fromUtf8(s.pitch));
            // The first episode of each series has the series trailer.
            const bool trailer = e.saison == 1 && e.episode == 1;
            ok = insertMovie(mq, QString::fromUtf8(s.title), QStringLiteral("Série"),
                             QString::number(e.saison), QString::number(e.episode),
                             QString::fromUtf8(s.auteur), synopsis, QString::fromUtf8(s.categorie),
                             s.prix, QString::fromUtf8(s.forfait), base + QStringLiteral(".m3u8"),
                             trailer ? QString::fromLatin1(s.slug) + QStringLiteral(".mp4")
                                     : QString(),
                             base + QStringLiteral(".jpg"), false, error)
                != 0;
        }
    }

    // Events
    QList<qint64> eventIds;
    for (const EventSeed &e : kEvents) {
        if (!ok)
            break;
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO events (date, lieu, title, content, price, total, image, annonce)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QString date = now.date().addDays(e.dayOffset).toString(QStringLiteral("yyyy-MM-dd"))
            + QLatin1Char(' ') + QLatin1String(e.time);
        q.addBindValue(date);
        q.addBindValue(QString::fromUtf8(e.lieu));
        q.addBindValue(QString::fromUtf8(e.title));
        q.addBindValue(QString::fromUtf8(e.content));
        q.addBindValue(e.price);
        q.addBindValue(e.total);
        q.addBindValue(QString::fromUtf8(e.image));
        q.addBindValue(QString::fromUtf8(e.annonce));
        ok = run(q, error);
        eventIds.append(q.lastInsertId().toLongLong());
    }

    // Notifications
    for (const NotificationSeed &n : kNotifications) {
        if (!ok)
            break;
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO notifications (title, date, content) VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromUtf8(n.title));
        q.addBindValue(n.dayOffset == INT_MIN
                           ? QVariant()
                           : QVariant(formatDateTime(now.addDays(n.dayOffset).addSecs(-3600))));
        q.addBindValue(QString::fromUtf8(n.content));
        ok = run(q, error);
    }

    // Accounts: demo (id 1), awa (id 2), kofi (id 3)
    qint64 demo = 0, awa = 0, kofi = 0;
    if (ok) {
        demo = insertAccount(db, QStringLiteral("demo"), QStringLiteral("demo123"),
                             QStringLiteral("+221 77 123 45 67"),
                             QStringLiteral("demo@zelvano.test"), error);
        awa = insertAccount(db, QStringLiteral("awa"), QStringLiteral("awa12345"),
                            QStringLiteral("+225 07 08 09 10 11"),
                            QStringLiteral("awa@zelvano.test"), error);
        kofi = insertAccount(db, QStringLiteral("kofi"), QStringLiteral("kofi12345"),
                             QStringLiteral("+228 90 11 22 33"),
                             QStringLiteral("kofi@zelvano.test"), error);
        ok = demo > 0 && awa > 0 && kofi > 0;
    }

    // Subscriptions: demo has a running CLASSIQUE (day 10 of 30) and an old PREMIUM;
    // awa has a running PREMIUM (day 2 of 90); kofi has none.
    ok = ok
        && addSubscription(db, demo, QStringLiteral("PREMIUM"), 30, now.addDays(-100), 5000,
                           QStringLiteral("Carte bancaire"), QStringLiteral("ZLV-DEMO-0001"), error)
        && addSubscription(db, demo, QStringLiteral("CLASSIQUE"), 30, now.addDays(-10), 2500,
                           QStringLiteral("Orange Money"), QStringLiteral("ZLV-DEMO-0002"), error)
        && addSubscription(db, awa, QStringLiteral("PREMIUM"), 90, now.addDays(-2), 15000,
                           QStringLiteral("Wave"), QStringLiteral("ZLV-AWA-0001"), error);

    // Rentals: demo rented "Sang d'Ébène" (24) yesterday, and "Harmattan" (26) a month ago
    // (ended).
    ok = ok
        && addRental(db, demo, 24, 1500, now.addDays(-1), QStringLiteral("ZLV-DEMO-0003"), error)
        && addRental(db, demo, 26, 1000, now.addDays(-30), QStringLiteral("ZLV-DEMO-0004"), error);

    // Tickets: demo has one for the coming "Nuit du cinéma africain" and one for the past
    // ciné-concert.
    if (ok && eventIds.size() >= 4) {
        ok = addTicket(db, demo, eventIds.at(0), 482913, 5000, now.addDays(-2),
                       QStringLiteral("ZLV-DEMO-0005"), error)
            && addTicket(db, demo, eventIds.at(3), 175204, 4000, now.addDays(-12),
                         QStringLiteral("ZLV-DEMO-0006"), error);
    }

    // Likes and views, reproducible.
    if (ok) {
        QRandomGenerator rng(20240611);
        QSqlQuery countQ(db);
        countQ.exec(QStringLiteral("SELECT COUNT(*) FROM movies"));
        const int movies = countQ.next() ? countQ.value(0).toInt() : 1;
        const qint64 accounts[] = {demo, awa, kofi};
        QSqlQuery like(db);
        like.prepare(QStringLiteral(
            "INSERT INTO likes (rate, id_movie, id_compte, created_at) VALUES (?, ?, ?, ?)"));
        for (int i = 0; ok && i < 120; ++i) {
            like.bindValue(0, 5);
            like.bindValue(1, 1 + rng.bounded(movies));
            like.bindValue(2, accounts[rng.bounded(3)]);
            like.bindValue(3, formatDateTime(now.addSecs(-qint64(rng.bounded(60 * 86400)))));
            ok = run(like, error);
        }
        QSqlQuery view(db);
        view.prepare(QStringLiteral(
            "INSERT INTO views (duree, date, id_movie, id_compte) VALUES (?, ?, ?, ?)"));
        for (int i = 0; ok && i < 300; ++i) {
            view.bindValue(0, 900 + rng.bounded(5400));
            view.bindValue(1, formatDateTime(now.addSecs(-qint64(rng.bounded(60 * 86400)))));
            view.bindValue(2, 1 + rng.bounded(movies));
            view.bindValue(3, accounts[rng.bounded(3)]);
            ok = run(view, error);
        }
    }

    if (ok) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('seeded', ?)"));
        q.addBindValue(formatDateTime(now));
        ok = run(q, error);
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

bool ensureExtraFilms(QSqlDatabase &db, int count, QString *error)
{
    QSqlQuery countQ(db);
    if (!countQ.exec(QStringLiteral("SELECT COUNT(*) FROM movies WHERE generated = 1"))
        || !countQ.next()) {
        if (error)
            *error = countQ.lastError().text();
        return false;
    }
    const int existing = countQ.value(0).toInt();
    if (existing >= count)
        return true;

    static const char *const kAdjectives[]
        = {"Brûlant",    "Secret", "Lointain", "Éternel", "Rouge",
           "Silencieux", "Doré",   "Perdu",    "Sauvage", "Dernier"};
    static const char *const kNouns[] = {"Horizon", "Fleuve", "Marché",  "Désert", "Rivage",
                                         "Village", "Orage",  "Royaume", "Chemin", "Tambour"};
    static const char *const kCategories[] = {"Drame",   "Comédie",      "Aventure", "Policier",
                                              "Romance", "Documentaire", "Thriller", "Historique"};
    static const char *const kAuthors[]
        = {"Awa Diallo",  "Kofi Mensah",   "Nadia Benali",  "Tariq Haidara",
           "Esi Boateng", "Joseph Mwamba", "Ines Carvalho", "Yao Kouamé"};
    static const char *const kForfaits[] = {"Gratuit", "CLASSIQUE", "PREMIUM", "Location"};

    if (!db.transaction()) {
        if (error)
            *error = QStringLiteral("extra films: cannot start a transaction");
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(kInsertMovie));
    bool ok = true;
    for (int i = existing; ok && i < count; ++i) {
        const int n = i + 1;
        const QString number = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        const QString forfait = QString::fromLatin1(kForfaits[i % 4]);
        const double prix = forfait == QLatin1String("Location") ? 500.0 * (1 + i % 5) : 0.0;
        // Nine films out of ten; the tenth is an episode of a generated series of ten
        // episodes (two seasons of five).
        const bool episode = i % 10 == 9;
        QString title;
        QVariant saison;
        QVariant ep;
        if (episode) {
            const int serie = i / 100;
            const int index = (i / 10) % 10;
            title = QStringLiteral("Série générée %1").arg(serie + 1, 3, 10, QLatin1Char('0'));
            saison = QString::number(1 + index / 5);
            ep = QString::number(1 + index % 5);
        } else {
            title = QStringLiteral("%1 %2 n°%3")
                        .arg(QString::fromUtf8(kNouns[(i / 3) % 10]),
                             QString::fromUtf8(kAdjectives[(i / 7) % 10]), number);
        }
        const QString slug = QStringLiteral("genere_%1").arg(number);
        ok = insertMovie(q, title, episode ? QStringLiteral("Série") : QStringLiteral("Film"),
                         saison, ep, QString::fromUtf8(kAuthors[i % 8]),
                         QStringLiteral("Film généré n°%1 pour les mesures de performance du "
                                        "catalogue.")
                             .arg(number),
                         QString::fromUtf8(kCategories[(i / 2) % 8]), prix, forfait,
                         slug + QStringLiteral(".m3u8"),
                         i % 3 == 0 ? slug + QStringLiteral(".mp4") : QString(),
                         slug + QStringLiteral(".jpg"), true, error)
            != 0;
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace zelvano::ls
