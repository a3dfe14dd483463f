/*
 * Applies one set of reading rules to JSON values, whether they arrive as a JsonScalar or as a
 * QJsonValue. The QJsonValue overloads convert through scalar() and then call the JsonScalar
 * version, so each rule lives in one place. The number readers answer 0 for what they cannot read,
 * while text() answers nullopt, on which JsonRecords::readRecord gives up the record. Nothing is
 * shared between calls, so they may come in any order.
 */
#include "json_scalar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

QString JsonScalar::textForm() const
{
    switch (kind) {
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Real:
        return JsonRead::decimalText(real);
    case Kind::Null:
        return {};
    case Kind::Bool:
    case Kind::String:
    case Kind::Array:
    case Kind::Object:
        break;
    }
    // These kinds already carry their printable form in `text`; numbers do not, and are formatted
    // above.
    return text;
}

namespace JsonRead {

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest digits that read back as the same double, as "d.ddde±x".
    char buffer[40];
    // The longest result, a sign, 17 digits, a point and an exponent such as e-308, takes 24
    // characters, so the buffer cannot run out and the error code is not checked.
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, written.ptr);
    const auto e = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    int exponent = 0;
    const char *exponentText = scientific.data() + e + 1;
    // from_chars accepts a minus but no plus: left in place, the plus would stop the parse and
    // leave the exponent at 0.
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, written.ptr, exponent);

    // Plain decimals between 1e-6 and 1e21, an exponent outside, as JavaScript writes numbers.
    std::string out = negative ? "-" : "";
    const int digitCount = static_cast<int>(digits.size());
    // 1.5e-7 has digits "15" and exponent -7, which gives "1.5e-7"; 1e21 has the single digit "1"
    // and gives "1e+21" without a point.
    if (exponent >= 21 || exponent < -6) {
        out += digits.front();
        if (digitCount > 1)
            out += '.' + digits.substr(1);
        out += exponent > 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // 0.00015 is 1.5e-04: three zeros after the point, then "15".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= digitCount) {
        // All digits stand before the point: 1500 is "15" with exponent 3, so 4 - 2 = 2 zeros are
        // added, then ".0" to keep it recognisable as a real.
        out += digits + std::string(static_cast<size_t>(exponent + 1 - digitCount), '0') + ".0";
    } else {
        // The point falls inside the digits: 2999.5 is "29995" with exponent 3, cut after four
        // digits.
        out += digits.substr(0, static_cast<size_t>(exponent + 1)) + '.'
            + digits.substr(static_cast<size_t>(exponent + 1));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toLongLong takes an optional sign and decimal digits only, and fails on overflow.
    const qint64 number = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

qint64 wholeNumber(const JsonScalar &value)
{
    switch (value.kind) {
    case JsonScalar::Kind::Integer:
        return value.integer;
    case JsonScalar::Kind::String:
        // Text such as "17.0" or "abc", and a number beyond 64 bits, ends up as 0, which callers
        // cannot tell from a real "0".
        return parseWholeNumber(value.text).value_or(0);
    case JsonScalar::Kind::Null:
    case JsonScalar::Kind::Bool:
    case JsonScalar::Kind::Real: // its text form always has a decimal point or an exponent
    case JsonScalar::Kind::Array:
    case JsonScalar::Kind::Object:
        break;
    }
    return 0;
}

double realNumber(const JsonScalar &value)
{
    switch (value.kind) {
    case JsonScalar::Kind::Integer:
        return static_cast<double>(value.integer);
    case JsonScalar::Kind::Real:
        return std::isfinite(value.real) ? value.real : 0.0;
    case JsonScalar::Kind::String: {
        bool ok = false;
        const double number = value.text.trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0.0;
    }
    case JsonScalar::Kind::Null:
    case JsonScalar::Kind::Bool:
    case JsonScalar::Kind::Array:
    case JsonScalar::Kind::Object:
        break;
    }
    return 0.0;
}

std::optional<QString> text(const JsonScalar &value)
{
    if (value.kind == JsonScalar::Kind::String)
        return value.text;
    if (value.kind == JsonScalar::Kind::Null)
        return QString();
    return std::nullopt;
}

JsonScalar scalar(const QJsonValue &value)
{
    JsonScalar out;
    switch (value.type()) {
    case QJsonValue::String:
        out.kind = JsonScalar::Kind::String;
        out.text = value.toString();
        break;
    case QJsonValue::Double: {
        // The variant's type is what reveals whether Qt stored the number as an integer;
        // value.type() says Double for both.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong) {
            out.kind = JsonScalar::Kind::Integer;
            out.integer = variant.toLongLong();
        } else {
            out.kind = JsonScalar::Kind::Real;
            out.real = value.toDouble();
        }
        break;
    }
    case QJsonValue::Bool:
        out.kind = JsonScalar::Kind::Bool;
        out.text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Object:
        out.kind = JsonScalar::Kind::Object;
        // Written anew from the parsed object, so blanks are gone and keys come sorted: { "b": 1,
        // "a": 2 } gives {"a":2,"b":1}.
        out.text
            = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Array:
        out.kind = JsonScalar::Kind::Array;
        out.text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Null:
    // A missing member stays Null as well, so text() reads it as empty rather than unreadable.
    case QJsonValue::Undefined:
        break;
    }
    return out;
}

QString textForm(const QJsonValue &value)
{
    return scalar(value).textForm();
}

qint64 wholeNumber(const QJsonValue &value)
{
    return wholeNumber(scalar(value));
}

double realNumber(const QJsonValue &value)
{
    return realNumber(scalar(value));
}

std::optional<QString> text(const QJsonValue &value)
{
    return text(scalar(value));
}

} // namespace JsonRead
