/*
 * Turns loosely typed JSON values into text or numbers. wholeNumber and realNumber both go through
 * textForm, so 12 and "12" give the same result, and what does not parse becomes 0. text() is
 * stricter and refuses types other than string, null and missing.
 */
#include "json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace JsonRead {

QString decimalText(double value)
{
    // Whole values are written out in full, so 1e20 gives 21 digits and ".0". From 1e21 on, and
    // for fractions, infinities and NaN, the shortest form below is used, as in "1e+21".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Qt keeps JSON integers and reals apart: 2 arrives as a qlonglong, 2.0 as a double.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        return decimalText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Gives nullopt where wholeNumber gives 0, so a caller can tell "0" from unreadable text. " +42 "
// gives 42; "17.0", "0x10" and "" give nullopt.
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

qint64 wholeNumber(const QJsonValue &value)
{
    return parseWholeNumber(textForm(value)).value_or(0);
}

double realNumber(const QJsonValue &value)
{
    bool ok = false;
    const double number = textForm(value).trimmed().toDouble(&ok);
    return ok ? number : 0.0;
}

// Numbers are not converted as in textForm: 12 gives nullopt, while null gives an empty string.
std::optional<QString> text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QString();
    return std::nullopt;
}

} // namespace JsonRead
