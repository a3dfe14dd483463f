// The payment page's address from a payment's data (a JSON object standing for the map other
// screens hand over): whatever the values, the address stays the payment page's, with its ten
// parameters once each or none.

#include "api_constants.h"
#include "fuzz_check.h"
#include "payment_controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    qint64 userId = 0;
    std::memcpy(&userId, data, sizeof userId);
    const QJsonDocument document
        = QJsonDocument::fromJson(Fuzz::bytes(data + 8, size - 8).toByteArray());
    const QVariantMap payment = document.object().toVariantMap();

    const QUrl page(ApiConstants::paymentPageUrl());
    const QUrl address(PaymentController::buildUrl(payment, userId), QUrl::StrictMode);
    Fuzz::check(address.isValid(), "a valid address");
    Fuzz::check(address.adjusted(QUrl::RemoveQuery) == page, "the payment page's own address");
    const QUrlQuery query(address);
    const auto items = query.queryItems();
    if (items.isEmpty())
        return 0;
    const QStringList expected = {"endpoint", "id_compte", "montant", "total",    "formule",
                                  "id",       "consomme",  "restant", "id_event", "id_movie"};
    QStringList keys;
    for (const auto &[key, value] : items)
        keys.append(key);
    Fuzz::check(keys == expected, "the ten parameters, once each, in order");
    Fuzz::check(query.queryItemValue(QStringLiteral("id_compte")) == QString::number(userId),
                "the account is the signed-in one");
    return 0;
}
