// The likes and views counter walks the bytes of answers too large for a document; on every input
// that QJsonDocument also reads, both must count the same films.

#include "api_client.h"
#include "fuzz_check.h"
#include "json_scalar.h"
#include "movie_statistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <optional>

namespace {

// The numbers written with a fraction or an exponent outside the strings. A document keeps 3.0 as
// the whole number 3, which the counter rightly refuses as a film id: each such number may be one
// film the document counts and the counter does not.
qint64 realNumbers(QByteArrayView json)
{
    qint64 reals = 0;
    bool inString = false;
    bool inNumber = false;
    bool real = false;
    for (qsizetype i = 0; i <= json.size(); ++i) {
        const char c = i < json.size() ? json[i] : ' ';
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool numberPart
            = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (inNumber && !numberPart) {
            reals += real ? 1 : 0;
            inNumber = false;
        } else if (inNumber) {
            real = real || c == '.' || c == 'e' || c == 'E';
        } else if ((c >= '0' && c <= '9') || c == '-') {
            inNumber = true;
            real = false;
        }
        inString = c == '"';
    }
    return reals;
}

// The count as a document gives it: whole numbers and strings read by the same rule (42.0 counts
// as 42 there).
std::optional<qint64> documentCount(QByteArrayView answer, qint64 movieId)
{
    const QByteArrayView json = ApiClient::cutJson(answer);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (!document.isArray())
        return 0;
    qint64 count = 0;
    for (const QJsonValue element : document.array()) {
        if (!element.isObject())
            return 0;
        const QJsonValue id = element.toObject().value(QLatin1String("id_movie"));
        const QVariant held = id.toVariant();
        qint64 read = 0;
        if (held.typeId() == QMetaType::LongLong)
            read = held.toLongLong();
        else if (id.isString())
            read = JsonRead::parseWholeNumber(id.toString()).value_or(0);
        count += read == movieId ? 1 : 0;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the film (1 to 9), the rest is the answer.
    const qint64 movieId = 1 + data[0] % 9;
    const QByteArrayView answer = Fuzz::bytes(data + 1, size - 1);
    const qint64 counted = MovieStatistics::count(answer, movieId);
    if (const auto expected = documentCount(answer, movieId)) {
        // On the films whose id both read the same way, both count the same.
        const qint64 reals = realNumbers(ApiClient::cutJson(answer));
        Fuzz::check(counted <= *expected && counted >= *expected - reals,
                    "the counter agrees with QJsonDocument");
    }
    return 0;
}
