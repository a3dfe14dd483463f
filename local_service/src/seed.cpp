/*
 * Fills a new database with demo content and, separately, tops it up with numbered generated films
 * for performance measurements. seedDemoData writes plans, films, episodes, events and
 * notifications through SQL, then accounts, purchases, likes and views through Database, and
 * finally the 'seeded' meta row. Later steps use ids produced by earlier ones, so both the order
 * of the steps and the order of the constant tables matter. Both entry points insert films through
 * one shared statement and insertMovie, and failures travel back as false or 0, with the text in
 * an optional error string.
 */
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

// One film, as UTF-8 literals. Its position decides its database id, since seedDemoData inserts
// the rows in order and expects ids to start at 1: index 23 becomes id 24. A film added in the
// middle shifts the later ids, and with them the films that kRentals points at.
struct FilmSeed
{
    // Stem of the file names: taxi_ouaga gives taxi_ouaga.m3u8, taxi_ouaga.jpg and, when trailer
    // is set, taxi_ouaga.mp4. It is read as Latin-1, so it has to stay plain ASCII.
    const char *slug;
    const char *title;
    const char *auteur;
    const char *categorie;
    // CLASSIQUE and PREMIUM are spelled as in the plans rows; Gratuit and Location have no plan
    // row.
    const char *forfait;
    // Non-zero only for the Location entries; the demo rentals are paid at this amount.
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

// One episode, stored as a movies row of its own. Season 0 holds a special episode.
struct EpisodeSeed
{
    int saison;
    int episode;
    const char *name;
    const char *synopsis;
};

// A series has no row of its own: title, author, category, forfait and price are repeated in the
// row of each episode, and pitch closes each synopsis. A series with an empty episode list would
// therefore leave no trace in the database.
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

// Builds the list anew on each call, because the nested QList members rule out a plain constant
// array like kFilms. The text pointers refer to string literals, so they stay valid after the list
// is gone. Row ids follow this storage order: the first series starts with season 2, episode 1, so
// sorting by id does not give the viewing order.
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

// One event, dated relative to the day of seeding so that the demo has both coming and past events
// whenever it is created.
struct EventSeed
{
    // Days from today; negative values give past events.
    int dayOffset;
    const char *time;
    const char *title;
    const char *lieu;
    double price;
    int total; // places, before the demo account's tickets (kTickets) take theirs
    const char *image;
    const char *annonce;
    const char *content;
};

// kTickets refers to entries 0 and 3 by index, so reordering this table moves the demo tickets to
// other events.
const EventSeed kEvents[] = {
    {10, "20:00:00", "Nuit du cinéma africain", "Institut français, Dakar", 5000, 151,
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
     201, "cine_concert_griot.jpg", "",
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

// Executes a query whose values are already bound. On failure it puts the driver's message,
// prefixed with "seed: ", into error; on success it leaves error untouched. A null error is
// allowed and just loses the text.
bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = QStringLiteral("seed: %1").arg(q.lastError().text());
    return false;
}

// Counterpart of run for failures that do not come from a QSqlQuery. It returns false in every
// case, so a caller can report and leave in one statement.
bool failed(const QString &why, QString *error)
{
    if (error)
        *error = QStringLiteral("seed: %1").arg(why);
    return false;
}

// Binds one movies row to q and executes it, returning the new row id, or 0 on failure with error
// filled in by run. The query must already be prepared with kInsertMovie: positions 0 to 12 follow
// its column list, so a new column means changing both. Because each call binds all thirteen
// positions, one prepared query can serve many rows without values leaking from the previous one.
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
    // Season and episode skip the text helper on purpose: films pass a null QVariant, which is
    // stored as SQL NULL, while episodes pass their numbers as strings.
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

// Shared by seedDemoData and ensureExtraFilms; the thirteen placeholders are filled by position in
// insertMovie.
const char kInsertMovie[]
    = "INSERT INTO movies (title, type, saison, episode, auteur, synopsis, categorie, prix,"
      " forfait, filename, annonce, image, generated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)";

// One demo account. The other tables refer to it by its index in kAccounts, which seedDemoData
// translates to the real id through accountIds.
struct AccountSeed
{
    const char *username;
    const char *password;
    const char *contact;
    const char *email;
};

// Ids 1, 2, 3, registered kAccountAgeDays ago. Their passwords are published in the README, so a
// high work factor would protect nothing; a low one keeps a fresh start (tests) fast.
const AccountSeed kAccounts[] = {
    {"demo", "demo123", "+221 77 123 45 67", "demo@zelvano.test"},
    {"awa", "awa12345", "+225 07 08 09 10 11", "awa@zelvano.test"},
    {"kofi", "kofi12345", "+228 90 11 22 33", "kofi@zelvano.test"},
};
// Greater than the age of the oldest purchase (100 days) and of the oldest like or view (under 60
// days), so no activity predates the registration of its account.
constexpr int kAccountAgeDays = 120;

// The demo accounts' purchases: `account` an index in kAccounts, `day` the day of the payment
// relative to today.
struct SubscriptionSeed
{
    int account;
    const char *formule;
    // Length of the subscription in days, counted beside the payment day: 30 days paid at day -100
    // ended around day -70, while 30 days paid at day -10 still have about 20 to go.
    int days;
    // Amount for the whole period, written out rather than computed: 90 days of PREMIUM cost
    // 15000, three times the monthly 5000 in plans.
    double montant;
    const char *mode;
    int day;
    const char *reference;
};

// demo has a running CLASSIQUE (day 10 of 30) and an old PREMIUM; awa has a running PREMIUM
// (day 2 of 90); kofi has none.
const SubscriptionSeed kSubscriptions[] = {
    {0, "PREMIUM", 30, 5000, "Carte bancaire", -100, "ZLV-DEMO-0001"},
    {0, "CLASSIQUE", 30, 2500, "Orange Money", -10, "ZLV-DEMO-0002"},
    {1, "PREMIUM", 90, 15000, "Wave", -2, "ZLV-AWA-0001"},
};

struct RentalSeed
{
    int account;
    // A database id starting at 1, not an index: the price is looked up at kFilms[movie - 1], so
    // only ids of films in that table are valid here, not those of episodes.
    int movie; // its id, paid at its price
    int day;
    const char *reference;
};

// demo rented "Sang d'Ébène" (24) yesterday, and "Harmattan" (26) a month ago (ended).
const RentalSeed kRentals[] = {
    {0, 24, -1, "ZLV-DEMO-0003"},
    {0, 26, -30, "ZLV-DEMO-0004"},
};

struct TicketSeed
{
    int account;
    int event; // an index in kEvents, paid at its price
    // Handed to buyTicket as is, so the demo tickets carry the same numbers in each seeded
    // database.
    qint64 numero;
    int day;
    const char *reference;
};

// demo has one for the coming "Nuit du cinéma africain" and one for the past ciné-concert.
const TicketSeed kTickets[] = {
    {0, 0, 482913, -2, "ZLV-DEMO-0005"},
    {0, 3, 175204, -12, "ZLV-DEMO-0006"},
};

// Turns a purchase result into the bool that the seeding steps return. Only when r.ok is false
// does failed run, storing the error and the payment reference, which tells which table entry was
// refused.
bool purchased(const PurchaseResult &r, QString *error)
{
    return r.ok || failed(QStringLiteral("%1 (%2)").arg(r.error, r.reference), error);
}

} // namespace

// Expects empty tables whose ids start at 1, and db and sql must reach the same data, since ids
// obtained through one are used through the other. It stops at the first failure and returns false
// without undoing the rows written so far; it opens no transaction itself, so any rollback is up
// to the caller.
bool seedDemoData(Database &db, QSqlDatabase &sql, QString *error)
{
    // Taken once, so that all relative dates in this run share the same reference point, even if
    // seeding crosses midnight.
    const QDateTime now = QDateTime::currentDateTime();

    // Plans
    {
        QSqlQuery q(sql);
        q.prepare(QStringLiteral("INSERT INTO plans (formule, prix_mensuel) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("CLASSIQUE"));
        q.addBindValue(2500.0);
        if (!run(q, error))
            return false;
        // After exec, addBindValue starts again at the first placeholder, so the prepared
        // statement is reused for the second plan.
        q.addBindValue(QStringLiteral("PREMIUM"));
        q.addBindValue(5000.0);
        if (!run(q, error))
            return false;
    }

    // Films (ids 1..28) then series episodes (ids 29..)
    QSqlQuery mq(sql);
    // Prepared once and used for the films and then the episodes.
    mq.prepare(QString::fromLatin1(kInsertMovie));
    for (const FilmSeed &f : kFilms) {
        const QString slug = QString::fromLatin1(f.slug);
        // Films have no season or episode, hence the two null QVariants. A film without a trailer
        // passes a null QString, which insertMovie stores as an empty text instead of NULL.
        if (insertMovie(mq, QString::fromUtf8(f.title), QStringLiteral("Film"), QVariant(),
                        QVariant(), QString::fromUtf8(f.auteur), QString::fromUtf8(f.synopsis),
                        QString::fromUtf8(f.categorie), f.prix, QString::fromUtf8(f.forfait),
                        slug + QStringLiteral(".m3u8"),
                        f.trailer ? slug + QStringLiteral(".mp4") : QString(),
                        slug + QStringLiteral(".jpg"), false, error)
            == 0)
            return false;
    }
    for (const SeriesSeed &s : seriesSeeds()) {
        for (const EpisodeSeed &e : s.episodes) {
            // Gives each episode its own video and image name: gardiens_sahel, season 2, episode 1
            // becomes gardiens_sahel_s2e1.
            const QString base = QStringLiteral("%1_s%2e%3")
                                     .arg(QString::fromLatin1(s.slug))
                                     .arg(e.saison)
                                     .arg(e.episode);
            // The episode number is filled in first; the three texts then go in through a single
            // arg call, which replaces %2 to %4 in one pass. A percent sign inside a name or
            // synopsis is therefore not mistaken for a placeholder, as it could be with chained
            // calls.
            const QString synopsis
                = QStringLiteral("Épisode %1 : %2 — %3 %4")
                      .arg(e.episode)
                      .arg(QString::fromUtf8(e.name), QString::fromUtf8(e.synopsis),
                           QString::fromUtf8(s.pitch));
            // The first episode of each series has the series trailer.
            const bool trailer = e.saison == 1 && e.episode == 1;
            // The trailer is named after the series slug alone, without season and episode, as in
            // nuits_de_lagos.mp4, while the video and the image use the episode's base name.
            if (insertMovie(mq, QString::fromUtf8(s.title), QStringLiteral("Série"),
                            QString::number(e.saison), QString::number(e.episode),
                            QString::fromUtf8(s.auteur), synopsis, QString::fromUtf8(s.categorie),
                            s.prix, QString::fromUtf8(s.forfait), base + QStringLiteral(".m3u8"),
                            trailer ? QString::fromLatin1(s.slug) + QStringLiteral(".mp4")
                                    : QString(),
                            base + QStringLiteral(".jpg"), false, error)
                == 0)
                return false;
        }
    }

    // Events
    QList<qint64> eventIds;
    for (const EventSeed &e : kEvents) {
        QSqlQuery q(sql);
        q.prepare(QStringLiteral(
            "INSERT INTO events (date, lieu, title, content, price, total, image, annonce)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // Only the day is relative; the time of day comes from the table. An entry with offset 10
        // and "20:00:00" takes place at eight in the evening ten days from today, whatever the
        // hour of seeding.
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
        if (!run(q, error))
            return false;
        // Collected in kEvents order, so that the index in a TicketSeed can be turned into an id.
        eventIds.append(q.lastInsertId().toLongLong());
    }

    // Notifications
    for (const NotificationSeed &n : kNotifications) {
        QSqlQuery q(sql);
        q.prepare(
            QStringLiteral("INSERT INTO notifications (title, date, content) VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromUtf8(n.title));
        // INT_MIN has to be tested before any date arithmetic, and is stored as NULL. The other
        // dates are moved back an hour, so an offset of 0 means one hour ago and not the very
        // moment of seeding.
        q.addBindValue(n.dayOffset == INT_MIN
                           ? QVariant()
                           : QVariant(formatDateTime(now.addDays(n.dayOffset).addSecs(-3600))));
        q.addBindValue(QString::fromUtf8(n.content));
        if (!run(q, error))
            return false;
    }

    // Accounts, then their purchases
    QList<qint64> accountIds;
    // createAccount receives the plain password together with the low demo round count. Ids are
    // collected in table order, as the purchases, likes and views below pick accounts by index.
    for (const AccountSeed &a : kAccounts) {
        const AccountResult r
            = db.createAccount(QString::fromUtf8(a.username), QString::fromUtf8(a.password),
                               QString::fromUtf8(a.contact), QString::fromUtf8(a.email),
                               kDemoPasswordIterations, now.addDays(-kAccountAgeDays));
        if (r.id == 0)
            return failed(r.error, error);
        accountIds.append(r.id);
    }
    // Each purchase is paid through an intent, as on the payment page; the demo's codes are
    // their references, public like the demo passwords.
    const auto stamp = [&](qint64 account, int day, const char *reference) {
        const QDateTime when = now.addDays(day);
        const QString code = QString::fromLatin1(reference);
        db.createPaymentIntent(account, {}, when, code);
        return PurchaseStamp {when, code, code};
    };
    // Runs in table order, so demo's ended PREMIUM is recorded before the running CLASSIQUE.
    for (const SubscriptionSeed &s : kSubscriptions) {
        if (!purchased(db.subscribe(accountIds.at(s.account), QString::fromLatin1(s.formule),
                                    s.days, s.montant, QString::fromUtf8(s.mode),
                                    stamp(accountIds.at(s.account), s.day, s.reference)),
                       error))
            return false;
    }
    for (const RentalSeed &r : kRentals) {
        // The id is one higher than the index: movie 24 is paid at kFilms[23].prix, which is 1500,
        // and movie 26 at kFilms[25].prix, which is 1000.
        if (!purchased(db.rent(accountIds.at(r.account), r.movie, kFilms[r.movie - 1].prix,
                               QStringLiteral("Wave"),
                               stamp(accountIds.at(r.account), r.day, r.reference)),
                       error))
            return false;
    }
    for (const TicketSeed &t : kTickets) {
        // The price is read from the same kEvents entry that produced the event id, so the two
        // cannot drift apart.
        if (!purchased(db.buyTicket(accountIds.at(t.account), eventIds.at(t.event),
                                    kEvents[t.event].price, QStringLiteral("Orange Money"),
                                    stamp(accountIds.at(t.account), t.day, t.reference), t.numero),
                       error))
            return false;
    }

    // Likes and views, reproducible.
    QRandomGenerator rng(20240611);
    // At least 1, because bounded needs a positive limit.
    const int movies = int(std::max<qint64>(db.movieCount(), 1));
    for (int i = 0; i < 120; ++i) {
        // bounded excludes its limit, so this gives ids from 1 to movies, which relies on the ids
        // having no gaps.
        const qint64 movie = 1 + rng.bounded(movies);
        // The 3 is the number of entries in kAccounts; an account added there gets no likes or
        // views until this limit, here and in the loop below, grows too.
        const qint64 account = accountIds.at(rng.bounded(3));
        // Up to 60 days back, in seconds (below 5184000, well within an int). Each draw has a
        // statement of its own because C++ leaves the evaluation order of call arguments open, and
        // the sequence would then depend on the compiler.
        const QDateTime when = now.addSecs(-qint64(rng.bounded(60 * 86400)));
        if (!db.addLike(5, movie, account, when))
            return failed(QStringLiteral("cannot record a like"), error);
    }
    for (int i = 0; i < 300; ++i) {
        // From 900 up to 6299.
        const qint64 duree = 900 + rng.bounded(5400);
        const QDateTime when = now.addSecs(-qint64(rng.bounded(60 * 86400)));
        const qint64 movie = 1 + rng.bounded(movies);
        const qint64 account = accountIds.at(rng.bounded(3));
        if (!db.addView(duree, formatDateTime(when), movie, account))
            return failed(QStringLiteral("cannot record a view"), error);
    }

    // Written last, so the row exists only if the steps before it succeeded, and can stand for a
    // completed seed.
    QSqlQuery q(sql);
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('seeded', ?)"));
    q.addBindValue(formatDateTime(now));
    return run(q, error);
}

// Raises the number of generated films to count and leaves the rows from seedDemoData out of the
// tally. It never removes rows: a count at or below the present number, zero and negative ones
// included, returns true without writing. Each row is computed from its index alone, so growing to
// 100 and later to 500 gives the same rows as going to 500 at once.
bool ensureExtraFilms(QSqlDatabase &db, int count, QString *error)
{
    QSqlQuery countQ(db);
    if (!countQ.exec(QStringLiteral("SELECT COUNT(*) FROM movies WHERE generated = 1"))
        || !countQ.next()) {
        if (error)
            *error = countQ.lastError().text();
        return false;
    }
    // Also the index at which the loop resumes, which holds while the generated rows are numbered
    // without gaps.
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

    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(kInsertMovie));
    bool ok = true;
    // Ends at the first failed insert, with error already set by run. Rows inserted before that
    // stay, and a later call continues after them.
    for (int i = existing; ok && i < count; ++i) {
        const int n = i + 1;
        // Padded to five digits, so index 25 gives 00026 and names sort in numeric order up to
        // 99999.
        const QString number = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        const QString forfait = QString::fromLatin1(kForfaits[i % 4]);
        // Only every fourth index is a rental, with prices from 500 to 2500 in steps of 500: index
        // 3 costs 500 * (1 + 3) = 2000, index 7 costs 500 * (1 + 2) = 1500.
        const double prix = forfait == QLatin1String("Location") ? 500.0 * (1 + i % 5) : 0.0;
        // Nine films out of ten; the tenth is an episode of a generated series of ten
        // episodes (two seasons of five).
        const bool episode = i % 10 == 9;
        QString title;
        QVariant saison;
        QVariant ep;
        if (episode) {
            // A block of 100 indexes holds ten episodes, hence one series. Index 79 gives serie 0
            // and index 7, which is season 2, episode 3 of "Série générée 001"; index 109 opens
            // series 002 with season 1, episode 1.
            const int serie = i / 100;
            const int index = (i / 10) % 10;
            title = QStringLiteral("Série générée %1").arg(serie + 1, 3, 10, QLatin1Char('0'));
            saison = QString::number(1 + index / 5);
            ep = QString::number(1 + index % 5);
        } else {
            // Noun and adjective advance at different paces, every 3 and every 7 indexes, to vary
            // the pairs. Index 25 gives "Chemin Éternel n°00026". Pairs do come back, so it is the
            // number that keeps the titles distinct.
            title = QStringLiteral("%1 %2 n°%3")
                        .arg(QString::fromUtf8(kNouns[(i / 3) % 10]),
                             QString::fromUtf8(kAdjectives[(i / 7) % 10]), number);
        }
        const QString slug = QStringLiteral("genere_%1").arg(number);
        // Every third row has a trailer. The true flag sets the generated column, which the count
        // at the top depends on; without it, each call would start from 0 again and insert
        // duplicates.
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
    return ok;
}

} // namespace zelvano::ls
