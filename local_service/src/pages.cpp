// The payment page (/src/index.php), its success page (/src/merci.php), the terms page
// (/cgu) and the index.
#include "http_util.h"
#include "local_service_p.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zelvano {

using namespace ls;

namespace {

// The parameters that define a payment. paymentFields() picks out exactly these, the result must
// equal the stored intent, and the form sends them back as hidden fields, so a name added here
// takes part in all three. "code" and "mode_paiement" stay out: they are read from the input
// directly and are not compared with the intent.
const char *const kParamNames[] = {"endpoint", "id_compte", "montant", "total",    "formule",
                                   "id",       "consomme",  "restant", "id_event", "id_movie"};

// The four purchases: the endpoint the client asks for, the objet its payments row keeps,
// and the heading shown for it.
struct Purchase
{
    const char *endpoint;
    const char *objet;
    // UTF-8 text with accents, hence fromUtf8() where it is shown; the other two columns are plain
    // ASCII and are compared as Latin-1.
    const char *kind;
};

// The payment page looks a row up by endpoint, the success page by objet. A new row also needs its
// own branch in the validation and in the recording of paymentPage(), since both chains end in an
// else that would treat it as a subscription.
const Purchase kPurchases[] = {
    {"newLocation", "location", "Location de film"},
    {"buyNewTicket", "ticket", "Ticket d'événement"},
    {"newSubscription", "abonnement", "Abonnement"},
    {"updateSubscription", "changement", "Changement de formule"},
};

// The member pointer chooses the column to search, so one loop serves both lookups. The match is
// exact, case included. The result points into the static table and must not be freed; it is null
// when no row matches.
const Purchase *findPurchase(const char *const Purchase::*field, const QString &value)
{
    for (const Purchase &p : kPurchases) {
        if (value == QLatin1String(p.*field))
            return &p;
    }
    return nullptr;
}

// The first entry has two roles: it is the button checked at the start, and the mode taken when a
// POST names none. A POST must send one of these texts exactly, so renaming an entry also changes
// what is accepted and recorded.
const char *const kPaymentModes[]
    = {"Orange Money", "Wave", "MTN Mobile Money", "Moov Money", "Carte bancaire"};

// Escapes the title but inserts the body as it is, so callers must escape any text they put in it.
// Both go in through a single arg() call, which leaves a "%1" inside the body alone. In the style
// sheet a percent sign must not be followed by a digit, or it would become a placeholder.
QString page(const QString &title, const QString &body)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>%1 — ZELVANO</title>\n<style>\n"
               "body{margin:0;background:#141414;color:#fff;"
               "font-family:'DejaVu Sans',Arial,sans-serif;}"
               "header{padding:16px 24px;border-bottom:1px solid #2a2a2a;}"
               ".brand{color:#E50914;font-weight:bold;font-size:22px;letter-spacing:2px;}"
               "main{max-width:640px;margin:0 auto;padding:24px;}"
               "h1{font-size:24px;margin:8px 0 20px;}"
               ".card{background:#1f1f1f;border-radius:12px;padding:20px;margin-bottom:20px;}"
               ".kind{color:#b3b3b3;text-transform:uppercase;font-size:13px;"
               "letter-spacing:1px;margin:0;}"
               "h2{font-size:20px;margin:6px 0 14px;}"
               "table{width:100%;border-collapse:collapse;}"
               "td{padding:6px 0;color:#b3b3b3;font-size:14px;}td.v{text-align:right;color:#fff;}"
               ".amount{display:flex;justify-content:space-between;align-items:center;"
               "background:#2a2a2a;border-radius:10px;padding:14px 16px;margin-top:16px;}"
               ".amount strong{color:#F5C518;font-size:22px;}"
               "fieldset{border:1px solid #2a2a2a;border-radius:10px;padding:12px 16px;"
               "margin:0 0 20px;}"
               "legend{color:#b3b3b3;padding:0 6px;}label{display:block;padding:6px 0;}"
               "button,.button{display:block;width:100%;box-sizing:border-box;text-align:center;"
               "background:#E50914;color:#fff;border:0;border-radius:8px;padding:14px;"
               "font-size:17px;font-weight:bold;cursor:pointer;text-decoration:none;}"
               ".ok{color:#46d369;}.err{color:#ff5252;}.note{color:#808080;font-size:12px;}"
               "a{color:#F5C518;}p{line-height:1.5;}\n"
               "</style>\n</head>\n<body>\n<header><span class=\"brand\">ZELVANO</span></header>\n"
               "<main>\n%2\n</main>\n</body>\n</html>\n")
        .arg(htmlEscape(title), body);
}

// Escapes both cells itself, so callers pass plain text; text escaped beforehand would show its
// entities on the page.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td>%1</td><td class=\"v\">%2</td></tr>")
        .arg(htmlEscape(label), htmlEscape(value));
}

// For display only: 9 March 2025 at 18:05 reads "09/03/2025 à 18h05". A stored text that does not
// parse is shown unchanged rather than dropped.
QString displayDate(const QString &stored)
{
    const auto dt = parseDateTime(stored);
    if (!dt)
        return stored;
    return dt->toString(QStringLiteral("dd/MM/yyyy 'à' HH'h'mm"));
}

QString francs(double amount)
{
    return formatAmount(amount) + QStringLiteral(" FCFA");
}

// Prices that come out of a division by 30 are seldom exact, while the client sends a decimal
// text. For 583.3333 expected, 583.33 is off by 0.0033 and passes; 583.30 is off by 0.033 and does
// not.
bool sameAmount(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

// The message is escaped here, so callers can put request values into it as received. The status
// is 400 unless the caller gives another.
Reply errorPage(const QString &message, int status = 400)
{
    return Reply::html(status,
                       page(QStringLiteral("Paiement impossible"),
                            QStringLiteral("<h1 class=\"err\">Paiement impossible</h1>"
                                           "<div class=\"card\"><p>%1</p></div>"
                                           "<p class=\"note\">Revenez à l'application avec la "
                                           "flèche de retour.</p>")
                                .arg(htmlEscape(message))));
}

// What paymentPage() gathers while it validates. Only the fields of the purchase at hand are
// filled; the ids and days of the other kinds stay 0, so the recording step must read just those
// that its own branch has set.
struct Payment
{
    QHash<QString, QString> raw; // the ten parameters as received
    QString endpoint;
    qint64 account = 0;
    double montant = 0;
    QString kind; // heading line
    QString title; // what is bought
    QList<QPair<QString, QString>> details;
    // resolved values
    qint64 movieId = 0;
    qint64 eventId = 0;
    qint64 subscriptionId = 0;
    qint64 days = 0;
    QString formule;
};

// Whether a POST comes from a page of this service: its Origin, or else its Referer, is the
// origin its Host names (checked before it gets here). A form of another site, or a request that
// says nowhere where it comes from, is refused.
bool fromOwnPage(const Request &req)
{
    const QString own
        = QStringLiteral("http://") + QString::fromLatin1(req.header("host")).trimmed();
    // An Origin that is present decides alone, even when a Referer would match. The text "null",
    // which browsers send for an opaque origin, therefore counts as a mismatch.
    const QByteArray origin = req.header("origin").trimmed();
    if (!origin.isEmpty())
        return QString::fromLatin1(origin).compare(own, Qt::CaseInsensitive) == 0;
    const QUrl referer(QString::fromLatin1(req.header("referer").trimmed()));
    return referer.isValid() && !referer.host().isEmpty()
        && referer.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
               .toString()
               .compare(own, Qt::CaseInsensitive)
        == 0;
}

} // namespace

// The result holds all the names of kParamNames, whatever the input had: a missing parameter
// becomes an empty string and others, such as "code", are dropped. This makes two such tables
// comparable as wholes, where a parameter left out equals one sent empty.
QHash<QString, QString> LocalServicePrivate::paymentFields(const QHash<QString, QString> &input)
{
    QHash<QString, QString> fields;
    for (const char *name : kParamNames)
        fields.insert(QLatin1String(name), input.value(QLatin1String(name)));
    return fields;
}

// GET and POST run through the same checks and part only at the end: GET shows the form, POST
// records the purchase. Repeating the checks on POST matters because a price, the seats or a
// subscription may have changed since the form was shown. HEAD follows the GET path and records
// nothing.
Reply LocalServicePrivate::paymentPage(const Request &req)
{
    const bool post = req.method == "POST";
    if (!post && req.method != "GET" && req.method != "HEAD")
        return Reply::text(405, QStringLiteral("Méthode non autorisée"));
    if (post && !fromOwnPage(req))
        return errorPage(QStringLiteral("Ce paiement ne vient pas de la page de paiement."), 403);

    QHash<QString, QString> input;
    if (post) {
        input = parseFormBody(req.body);
    } else {
        // When a parameter is repeated, the last one wins, because insert() replaces the earlier
        // value.
        const auto items = req.query.queryItems(QUrl::FullyDecoded);
        for (const auto &item : items)
            input.insert(item.first, item.second);
    }

    Payment pay;
    pay.raw = paymentFields(input);
    pay.endpoint = pay.raw.value(QStringLiteral("endpoint"));

    // ---- the intent: the application asked for this very payment, for this account, a few
    // minutes ago, and it has not been paid yet
    const QString code = input.value(QStringLiteral("code"));
    // The code arrives in the query on GET and in a hidden field on POST, so one lookup serves
    // both. Showing the form does not use the intent up, which is why the page can be reloaded
    // before paying.
    const auto intent = db->openPaymentIntent(code);
    if (!intent) {
        return errorPage(QStringLiteral("Cette demande de paiement est inconnue, déjà payée ou "
                                        "expirée : recommencez depuis l'application."));
    }
    // The comparison is between texts, not numbers: an intent made with "1500" is not matched by
    // "1500.0", though both parse to the same amount. Changing any of the compared fields, the
    // account included, ends here.
    if (*intent != pay.raw)
        return errorPage(QStringLiteral("Cette page ne correspond pas à la demande de paiement."));

    // ---- validation, common part
    if (pay.endpoint.isEmpty())
        return errorPage(QStringLiteral("Aucun paiement n'a été demandé."));
    // From here on the endpoint is one of the four in kPurchases. The else branches below rely on
    // it.
    const Purchase *purchase = findPurchase(&Purchase::endpoint, pay.endpoint);
    if (!purchase) {
        return errorPage(
            QStringLiteral("Opération de paiement inconnue : « %1 ».").arg(pay.endpoint));
    }
    pay.kind = QString::fromUtf8(purchase->kind);
    // An empty or malformed id gives no value and is refused together with 0 and negative ids,
    // before the database is asked. The account must then exist as well.
    const auto account = parseInteger(pay.raw.value(QStringLiteral("id_compte")));
    if (!account || *account <= 0)
        return errorPage(
            QStringLiteral("Identifiant de compte invalide : connectez-vous avant de payer."));
    if (!db->accountExists(*account))
        return errorPage(QStringLiteral("Compte introuvable."));
    pay.account = *account;
    // Zero is a valid amount: a change of plan costs nothing when the credit covers the new
    // period. Each branch below then compares the amount with a price worked out from the
    // database.
    const auto montant = parseDecimal(pay.raw.value(QStringLiteral("montant")));
    if (!montant || *montant < 0)
        return errorPage(QStringLiteral("Montant invalide : « %1 ».")
                             .arg(pay.raw.value(QStringLiteral("montant"))));
    pay.montant = *montant;

    // ---- validation, per kind
    if (pay.endpoint == QLatin1String("newLocation")) {
        const auto id = parseInteger(pay.raw.value(QStringLiteral("id_movie")));
        if (!id || *id <= 0)
            return errorPage(QStringLiteral("Identifiant de film invalide."));
        const auto movie = db->movie(*id);
        if (!movie)
            return errorPage(QStringLiteral("Film introuvable."));
        // The word may stand anywhere in the text and in any case, so a film whose forfait names
        // other offers beside "Location" can be rented too.
        if (!movie->forfait.toLower().contains(QLatin1String("location")))
            return errorPage(
                QStringLiteral("« %1 » n'est pas proposé à la location.").arg(movie->title));
        // The request states an amount but does not set the price: it has to agree with the film's
        // own.
        if (!sameAmount(movie->prix, pay.montant)) {
            return errorPage(
                QStringLiteral("Le montant demandé (%1 FCFA) ne correspond pas au prix de "
                               "location de « %2 » (%3 FCFA).")
                    .arg(formatAmount(pay.montant), movie->title, formatAmount(movie->prix)));
        }
        pay.movieId = movie->id;
        pay.title = movie->title;
        // Only a film row with a season is shown as an episode.
        if (!movie->saison.isEmpty())
            pay.details.append(
                {QStringLiteral("Épisode"),
                 QStringLiteral("Saison %1, épisode %2").arg(movie->saison, movie->episode)});
        pay.details.append({QStringLiteral("Réalisation"), movie->auteur});
        pay.details.append(
            {QStringLiteral("Durée de la location"), QStringLiteral("%1 jours").arg(kRentalDays)});
    } else if (pay.endpoint == QLatin1String("buyNewTicket")) {
        const auto id = parseInteger(pay.raw.value(QStringLiteral("id_event")));
        if (!id || *id <= 0)
            return errorPage(QStringLiteral("Identifiant d'événement invalide."));
        const auto event = db->event(*id);
        if (!event)
            return errorPage(QStringLiteral("Événement introuvable."));
        // An event starting at this very moment already counts as past. A date that cannot be
        // parsed does not block the sale, since there is nothing to compare.
        const auto when = parseDateTime(event->date);
        if (when && *when <= QDateTime::currentDateTime())
            return errorPage(QStringLiteral("« %1 » a déjà eu lieu.").arg(event->title));
        // Here "total" is the number of seats left, as the details below show it. It has nothing
        // to do with the request parameter of the same name, which carries a subscription's days.
        if (event->total <= 0)
            return errorPage(
                QStringLiteral("Il n'y a plus de place disponible pour « %1 ».").arg(event->title));
        if (!sameAmount(event->price, pay.montant)) {
            return errorPage(
                QStringLiteral("Le montant demandé (%1 FCFA) ne correspond pas au prix du "
                               "ticket (%2 FCFA).")
                    .arg(formatAmount(pay.montant), formatAmount(event->price)));
        }
        pay.eventId = event->id;
        pay.title = event->title;
        pay.details.append({QStringLiteral("Date"), displayDate(event->date)});
        pay.details.append({QStringLiteral("Lieu"), event->lieu});
        pay.details.append({QStringLiteral("Places restantes"), QString::number(event->total)});
        pay.details.append({QStringLiteral("Quantité"), QStringLiteral("1 ticket")});
    } else {
        // Case and outer spaces are forgiven: " premium " becomes "PREMIUM". The normalised name
        // is used for prices and for recording, while pay.raw keeps the received text, which has
        // to go on matching the intent.
        const QString formule = pay.raw.value(QStringLiteral("formule")).trimmed().toUpper();
        if (formule != QLatin1String("CLASSIQUE") && formule != QLatin1String("PREMIUM"))
            return errorPage(QStringLiteral("Formule inconnue : « %1 ».")
                                 .arg(pay.raw.value(QStringLiteral("formule"))));
        // For both subscription purchases "total" is the number of days bought, from 1 to 3660.
        const auto days = parseInteger(pay.raw.value(QStringLiteral("total")));
        if (!days || *days <= 0 || *days > 3660)
            return errorPage(QStringLiteral("Durée d'abonnement invalide : « %1 ».")
                                 .arg(pay.raw.value(QStringLiteral("total"))));
        pay.formule = formule;
        pay.days = *days;
        const double monthly = db->planPrice(formule).value_or(0);
        if (pay.endpoint == QLatin1String("newSubscription")) {
            // The plan price covers 30 days and is applied in proportion: at 3000 a month, 45 days
            // cost 3000 * 45 / 30 = 4500. Unlike a change of plan, the result is not rounded up.
            const double expected = monthly * double(*days) / 30.0;
            if (!sameAmount(expected, pay.montant)) {
                return errorPage(
                    QStringLiteral("Le montant demandé (%1 FCFA) ne correspond pas au prix "
                                   "de l'abonnement %2 pour %3 jours (%4 FCFA).")
                        .arg(formatAmount(pay.montant), formule)
                        .arg(*days)
                        .arg(formatAmount(expected)));
            }
            pay.title = QStringLiteral("Formule %1").arg(formule);
            pay.details.append({QStringLiteral("Durée"), QStringLiteral("%1 jours").arg(*days)});
            pay.details.append({QStringLiteral("Prix mensuel"), francs(monthly)});
        } else {
            const auto sub = parseInteger(pay.raw.value(QStringLiteral("id")));
            if (!sub || *sub <= 0)
                return errorPage(QStringLiteral("Identifiant d'abonnement invalide."));
            // These two may be left empty, and when given need only be whole and not negative.
            // They do not enter the price: the days used and left are read from the subscription
            // row below.
            for (const char *key : {"consomme", "restant"}) {
                const QString v = pay.raw.value(QLatin1String(key));
                if (!v.isEmpty() && (!parseInteger(v) || *parseInteger(v) < 0))
                    return errorPage(QStringLiteral("Valeur invalide pour %1 : « %2 ».")
                                         .arg(QLatin1String(key), v));
            }
            // A subscription of another account gets the same answer as one that does not exist.
            const auto row = db->subscription(*sub);
            if (!row || row->accountId != pay.account)
                return errorPage(QStringLiteral("Abonnement introuvable pour ce compte."));
            if (row->restant <= 0)
                return errorPage(QStringLiteral("Cet abonnement n'est plus en cours."));
            // The days left of the current plan are credited against the new period; the rest
            // is rounded up to the whole franc. Both terms go over one division so that, with
            // whole prices, a difference that is whole stays exact and is not rounded up.
            const double current = db->planPrice(row->formule).value_or(0);
            // Shown in the details only. It is not rounded, so the new period's price less this
            // credit can differ from the amount to pay by a part of a franc.
            const double credit = current * double(row->restant) / 30.0;
            // With plans at 2500 and 5000, 30 new days and 7 days left: (150000 - 17500) / 30 =
            // 4416.67, so 4417 is due. With 6 days left it is exactly 4500 and stays so. When the
            // credit is worth more than the new period, max() makes the price 0 and nothing is
            // paid back.
            const double expected = std::ceil(
                std::max(0.0, (monthly * double(*days) - current * double(row->restant)) / 30.0));
            if (!sameAmount(expected, pay.montant)) {
                return errorPage(QStringLiteral("Le montant demandé (%1 FCFA) ne correspond pas au "
                                                "prix du changement de formule (%2 FCFA).")
                                     .arg(formatAmount(pay.montant), formatAmount(expected)));
            }
            pay.subscriptionId = row->id;
            pay.title = QStringLiteral("Passage de %1 à %2").arg(row->formule, formule);
            pay.details.append(
                {QStringLiteral("Abonnement"), QStringLiteral("n° %1").arg(row->id)});
            pay.details.append(
                {QStringLiteral("Jours consommés"), QStringLiteral("%1 jours").arg(row->consomme)});
            pay.details.append(
                {QStringLiteral("Jours restants"), QStringLiteral("%1 jours").arg(row->restant)});
            pay.details.append({QStringLiteral("Nouvelle période"),
                                QStringLiteral("%1 jours en %2").arg(*days).arg(formule)});
            pay.details.append({QStringLiteral("Crédit des jours restants"),
                                QStringLiteral("− ") + francs(credit)});
        }
    }

    // GET and HEAD end inside this block; whatever follows it runs for POST alone.
    if (!post) {
        // ---- the page that shows what is paid, with the "Payer" button
        QString rows;
        for (const auto &d : pay.details)
            rows += row(d.first, d.second);
        QString hidden;
        // Only the value is escaped, because the names are fixed words from this code. Without the
        // escaping, a quote in a value would end the attribute and the POST would bring back a
        // different text.
        const auto hiddenField = [&hidden](const QString &name, const QString &value) {
            hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                          .arg(name, htmlEscape(value));
        };
        // Sends the values as received rather than the parsed ones: the POST compares them with
        // the intent again, and a tidied "PREMIUM" in place of "premium" would fail there.
        for (const char *name : kParamNames)
            hiddenField(QLatin1String(name), pay.raw.value(QLatin1String(name)));
        // Added apart because it is not in kParamNames; without it the POST could not find its
        // intent.
        hiddenField(QStringLiteral("code"), code);
        QString modes;
        bool first = true;
        for (const char *mode : kPaymentModes) {
            // The same text serves as the value and as the label, so what the user reads is what
            // is sent and checked later.
            modes += QStringLiteral("<label><input type=\"radio\" name=\"mode_paiement\" "
                                    "value=\"%1\"%2> %1</label>\n")
                         .arg(htmlEscape(QString::fromUtf8(mode)),
                              first ? QStringLiteral(" checked") : QString());
            first = false;
        }
        // The last three pieces are ready HTML and go in as they are; the others are escaped here.
        // One arg() call fills all six places at once, so a title that contains "%3" is not
        // mistaken for a placeholder.
        const QString body
            = QStringLiteral(
                  "<h1>Paiement</h1>\n<div class=\"card\">\n<p class=\"kind\">%1</p>\n"
                  "<h2 id=\"objet\">%2</h2>\n<table>%3</table>\n"
                  "<div class=\"amount\"><span>Montant à payer</span>"
                  "<strong id=\"montant\">%4 FCFA</strong></div>\n</div>\n"
                  "<form method=\"post\" action=\"/src/index.php\">\n%5"
                  "<fieldset><legend>Moyen de paiement</legend>\n%6</fieldset>\n"
                  "<button type=\"submit\" id=\"payer\">Payer</button>\n</form>\n"
                  "<p class=\"note\">Service local de démonstration : aucun paiement réel "
                  "n'est effectué.</p>")
                  .arg(htmlEscape(pay.kind), htmlEscape(pay.title), rows,
                       htmlEscape(formatAmount(pay.montant)), hidden, modes);
        return Reply::html(200, page(QStringLiteral("Paiement"), body));
    }

    // ---- "Payer": record the purchase
    QString mode = input.value(QStringLiteral("mode_paiement"));
    // A POST without a mode takes the first one, the same that the form has checked. A mode that
    // is present but not in the list is refused below.
    if (mode.isEmpty())
        mode = QString::fromUtf8(kPaymentModes[0]);
    bool knownMode = false;
    for (const char *m : kPaymentModes)
        knownMode = knownMode || mode == QString::fromUtf8(m);
    if (!knownMode)
        return errorPage(QStringLiteral("Moyen de paiement inconnu : « %1 ».").arg(mode));

    // The intent is used up in the purchase's own transaction: a second "Payer" records nothing.
    PurchaseStamp stamp;
    stamp.intent = code;
    PurchaseResult result;
    // Each call gets the values that its validation branch resolved. The amount is the requested
    // one, already found equal to the price within the tolerance of sameAmount(). The last else
    // can stand for the change of plan because unknown endpoints were refused earlier.
    if (pay.endpoint == QLatin1String("newLocation"))
        result = db->rent(pay.account, pay.movieId, pay.montant, mode, stamp);
    else if (pay.endpoint == QLatin1String("buyNewTicket"))
        result = db->buyTicket(pay.account, pay.eventId, pay.montant, mode, stamp);
    else if (pay.endpoint == QLatin1String("newSubscription"))
        result = db->subscribe(pay.account, pay.formule, pay.days, pay.montant, mode, stamp);
    else
        result = db->upgrade(pay.account, pay.subscriptionId, pay.formule, pay.days, pay.montant,
                             mode, stamp);
    // The database can still refuse after the checks above; its own error text is then shown, and
    // there is no redirect to the success page.
    if (!result.ok)
        return errorPage(result.error);

    // Post/Redirect/Get: the success page has an address of its own, so that reloading it
    // records nothing again. It shows the payment to the page that holds the intent's code only.
    return Reply::seeOther("/src/merci.php?type=" + QUrl::toPercentEncoding(pay.endpoint)
                           + "&reference=" + QUrl::toPercentEncoding(result.reference)
                           + "&code=" + QUrl::toPercentEncoding(code));
}

// Shows a payment that is already recorded and changes nothing, so it can be reloaded. What it
// displays comes from the stored payment; the query only serves to find it and to confirm its
// type.
Reply LocalServicePrivate::paymentSuccessPage(const Request &req)
{
    if (req.method != "GET" && req.method != "HEAD")
        return Reply::text(405, QStringLiteral("Méthode non autorisée"));
    const QString reference = req.queryValue(QStringLiteral("reference"));
    if (reference.isEmpty())
        return errorPage(QStringLiteral("Aucune référence de paiement n'a été donnée."));
    // The reference alone is not enough: the code that the redirect carried goes into the lookup
    // too.
    const auto paid = db->paymentByReference(reference, req.queryValue(QStringLiteral("code")));
    if (!paid) {
        return errorPage(
            QStringLiteral("Aucun paiement ne porte la référence « %1 ».").arg(reference));
    }
    // The stored objet leads back to its endpoint, which must equal the type in the address: a
    // "ticket" payment opened with type=newLocation is refused. An objet outside the table is
    // refused as well, so the last else below is left with the two subscription purchases.
    const Purchase *purchase = findPurchase(&Purchase::objet, paid->objet);
    if (!purchase || req.queryValue(QStringLiteral("type")) != QLatin1String(purchase->endpoint)) {
        return errorPage(QStringLiteral("Le paiement « %1 » ne correspond pas à cette opération.")
                             .arg(reference));
    }

    QString title = paid->title;
    QString outcome;
    if (paid->objet == QLatin1String("location")) {
        outcome
            = QStringLiteral("Le film est disponible jusqu'au %1.").arg(displayDate(paid->until));
    } else if (paid->objet == QLatin1String("ticket")) {
        outcome = QStringLiteral("Votre ticket n° %1 est disponible dans « Mes Tickets ».")
                      .arg(paid->ticketNumero);
    } else {
        // For a subscription the stored title is the bare plan name, so "PREMIUM" becomes "Formule
        // PREMIUM" in the table, while the sentence below uses the bare name.
        title = QStringLiteral("Formule %1").arg(paid->title);
        // Both sentences take the plan and the end date in the same order, so one arg() call fits
        // either.
        outcome = (paid->objet == QLatin1String("abonnement")
                       ? QStringLiteral("Votre abonnement %1 est actif jusqu'au %2.")
                       : QStringLiteral("Votre abonnement passe en %1 jusqu'au %2."))
                      .arg(paid->title, displayDate(paid->until));
    }

    // row() does the escaping, so the title is passed on as plain text here.
    QString rows = row(QStringLiteral("Objet"),
                       QString::fromUtf8(purchase->kind) + QStringLiteral(" — ") + title)
        + row(QStringLiteral("Montant"), francs(paid->montant))
        + row(QStringLiteral("Moyen de paiement"), paid->mode)
        + row(QStringLiteral("Référence"), paid->reference)
        + row(QStringLiteral("Date"), displayDate(paid->datePaiement));
    // A number of 0 means that the payment brought no ticket, and the line is left out.
    if (paid->ticketNumero > 0)
        rows += row(QStringLiteral("Numéro du ticket"), QString::number(paid->ticketNumero));
    // The sentence is escaped here, once and as a whole; the rows are HTML already.
    const QString body
        = QStringLiteral(
              "<h1 class=\"ok\" id=\"resultat\">Paiement réussi</h1>\n<div class=\"card\">\n"
              "<p>%1</p>\n<table>%2</table>\n</div>\n"
              "<p class=\"note\">Vous pouvez revenir à l'application avec la flèche de retour.</p>")
              .arg(htmlEscape(outcome), rows);
    return Reply::html(200, page(QStringLiteral("Paiement réussi"), body));
}

// Fixed text that follows no setting. Plan names and the three days of an offline copy are written
// out by hand, so they have to be edited here when the service's rules change. The rental length
// is not stated, only referred to the payment page, which shows kRentalDays.
Reply LocalServicePrivate::termsPage()
{
    // The compiler joins these pieces without anything between them, so the space that ends a
    // piece is what keeps two words apart.
    const QString body = QStringLiteral(
        "<h1>Conditions générales d'utilisation</h1>\n"
        "<p class=\"note\">Version de démonstration — service local ZELVANO.</p>\n"
        "<div class=\"card\">\n"
        "<h2>1. Objet</h2>\n<p>Les présentes conditions régissent l'utilisation du service "
        "ZELVANO, "
        "plateforme de diffusion de films et de séries consacrée au cinéma africain et au cinéma "
        "du "
        "monde, ainsi que la billetterie de ses événements.</p>\n"
        "<h2>2. Compte</h2>\n<p>L'accès aux contenus payants, aux locations et aux tickets "
        "nécessite un "
        "compte personnel. Vous êtes responsable de la confidentialité de votre mot de passe et de "
        "toute activité réalisée depuis votre compte. Vous pouvez supprimer votre compte à tout "
        "moment "
        "depuis votre profil.</p>\n"
        "<h2>3. Offres et prix</h2>\n<p>Les films gratuits sont accessibles à tout utilisateur "
        "connecté. "
        "Les abonnements CLASSIQUE et PREMIUM donnent accès aux contenus de leur formule pendant "
        "la "
        "durée payée, comptée en jours. Les films en location sont accessibles pendant la durée de "
        "location indiquée au moment du paiement. Les prix sont indiqués en francs CFA (FCFA), "
        "toutes "
        "taxes comprises.</p>\n"
        "<h2>4. Copies hors ligne</h2>\n<p>Un film loué peut être copié sur votre appareil pour "
        "être "
        "regardé hors connexion pendant trois jours. La copie est strictement personnelle et ne "
        "peut "
        "être ni partagée ni diffusée.</p>\n"
        "<h2>5. Paiements</h2>\n<p>Les paiements sont effectués sur la page de paiement sécurisée "
        "du "
        "service, par Mobile Money ou carte bancaire. Une référence de paiement vous est "
        "communiquée "
        "pour chaque achat. Sauf disposition légale contraire, un contenu consulté n'est pas "
        "remboursable.</p>\n"
        "<h2>6. Événements</h2>\n<p>Un ticket donne accès à un événement pour une personne, à la "
        "date "
        "et au lieu indiqués. Il est présenté à l'entrée sous la forme d'un code QR.</p>\n"
        "<h2>7. Propriété intellectuelle</h2>\n<p>Les œuvres diffusées restent la propriété de "
        "leurs "
        "auteurs et ayants droit. Toute reproduction ou diffusion en dehors du service est "
        "interdite.</p>\n"
        "<h2>8. Données personnelles</h2>\n<p>Vos données (nom d'utilisateur, contact, adresse "
        "e-mail, "
        "historique de visionnage et d'achats) servent uniquement au fonctionnement du service. "
        "Vous "
        "pouvez en demander la consultation ou la suppression.</p>\n"
        "<h2>9. Contact</h2>\n<p>Pour toute question : support@zelvano.test.</p>\n"
        "</div>\n");
    return Reply::html(200, page(QStringLiteral("Conditions d'utilisation"), body));
}

Reply LocalServicePrivate::indexPage()
{
    // The rows pass through row(), which escapes them; that is why "<point d'accès>" appears as
    // text instead of being read as a tag. The paths are written by hand and must be kept in step
    // with the addresses really served.
    const QString body
        = QStringLiteral(
              "<h1>Service local ZELVANO</h1>\n<div class=\"card\">\n"
              "<p>Ce serveur remplace le service web, les deux magasins de médias, la page de "
              "paiement et "
              "la page des conditions d'utilisation.</p>\n<table>%1%2%3%4</table>\n</div>\n")
              .arg(row(QStringLiteral("API"), QStringLiteral("/api/php/Api.php/<point d'accès>")),
                   row(QStringLiteral("Médias"),
                       QStringLiteral("/images/, /annonces/, /events/…, /movies/")),
                   row(QStringLiteral("Paiement"), QStringLiteral("/src/index.php")),
                   row(QStringLiteral("Conditions"), QStringLiteral("/cgu")));
    return Reply::html(200, page(QStringLiteral("Service local"), body));
}

} // namespace zelvano
