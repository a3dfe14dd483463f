// The likes and views counter walks the bytes of answers too large for a document; on every input
// that QJsonDocument also reads, both must count the same.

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

// Whether a number with a fraction or an exponent stands outside the strings: a document keeps
// 3.0 as the whole number 3, which the counter rightly refuses, so such inputs are not compared.
bool hasRealNumber(QByteArrayView json)
{
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((c == '.' || c == 'e' || c == 'E') && i > 0 && json[i - 1] >= '0'
                   && json[i - 1] <= '9') {
            return true;
        }
    }
    return false;
}

// The count as a document gives it: whole numbers (not 42.0) and strings read by the same rule.
std::optional<qint64> documentCount(QByteArrayView answer, qint64 movieId)
{
    const QByteArrayView json = ApiClient::cutJson(answer);
    if (hasRealNumber(json))
        return std::nullopt;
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
    Fuzz::check(counted >= 0, "a count is never negative");
    if (const auto expected = documentCount(answer, movieId))
        Fuzz::check(counted == *expected, "the counter agrees with QJsonDocument");
    return 0;
}
