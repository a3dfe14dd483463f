/*
 * Reads a history entry in two steps: readRecord fills a plain HistoryEntry by the table of keys,
 * then the constructor takes over the values a plan keeps.
 */
#include "subscription.h"

#include "json_records.h"

SubscriptionPlan::SubscriptionPlan(qint64 id, QString formule, qint64 total, qint64 consomme,
                                   qint64 restant, double montant, QString datePaiement)
    : m_id(id)
    , m_formule(std::move(formule))
    , m_total(total)
    , m_consomme(consomme)
    , m_restant(restant)
    , m_montant(montant)
    , m_datePaiement(std::move(datePaiement))
{ }

namespace {

// An entry as the history writes it. The payment mode and reference are not kept, but another
// type there still means a broken entry.
struct HistoryEntry
{
    qint64 id = 0;
    QString formule;
    qint64 total = 0;
    qint64 consomme = 0;
    qint64 restant = 0;
    double montant = 0.0;
    QString datePaiement;
    QString modePaiement;
    QString reference;
};

} // namespace

std::optional<SubscriptionPlan> SubscriptionPlan::fromJson(JsonReader &json)
{
    // The rows for mode_paiement and reference serve only to have their types checked; without
    // them an entry broken there would be accepted.
    static const JsonRecords::Fields<HistoryEntry> fields
        = {.texts = {{"formule", &HistoryEntry::formule},
                     {"date_paiement", &HistoryEntry::datePaiement},
                     {"mode_paiement", &HistoryEntry::modePaiement},
                     {"reference", &HistoryEntry::reference}},
           .wholes = {{"id", &HistoryEntry::id},
                      {"total", &HistoryEntry::total},
                      {"consomme", &HistoryEntry::consomme},
                      {"restant", &HistoryEntry::restant}},
           .reals = {{"montant", &HistoryEntry::montant}}};
    auto entry = JsonRecords::readRecord(json, fields);
    if (!entry)
        return std::nullopt;
    // The numbers pass as given, with no check that they add up: a total of 30 with 12 used and 17
    // left stays so. Three qint64 follow one another here, so swapping two of them would still
    // compile.
    return SubscriptionPlan(entry->id, std::move(entry->formule), entry->total, entry->consomme,
                            entry->restant, entry->montant, std::move(entry->datePaiement));
}
