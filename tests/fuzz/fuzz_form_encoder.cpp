// Form bodies: whatever the names and values, decoding the body gives them back, one pair per
// field, so no value can add or change a field.

#include "api_client.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Names and values alternate, separated by NUL bytes.
    const QList<QByteArray> parts = Fuzz::bytes(data, size).toByteArray().split('\0');
    FormFields fields;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        fields.emplace_back(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));

    const QByteArray body = ApiClient::encodeForm(fields);
    Fuzz::check(body.isEmpty() == fields.empty(), "a body when there are fields");
    if (fields.empty())
        return 0;
    const QList<QByteArray> pairs = body.split('&');
    Fuzz::check(pairs.size() == static_cast<qsizetype>(fields.size()), "one pair per field");
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const qsizetype equals = pairs[i].indexOf('=');
        Fuzz::check(equals >= 0 && pairs[i].indexOf('=', equals + 1) < 0, "one '=' per pair");
        const auto &[name, value] = fields[static_cast<size_t>(i)];
        Fuzz::check(QByteArray::fromPercentEncoding(pairs[i].left(equals)) == name.toUtf8()
                        && QByteArray::fromPercentEncoding(pairs[i].mid(equals + 1))
                            == value.toUtf8(),
                    "each pair decodes to its field");
    }
    return 0;
}
