/*
 * Turns raw text from HTTP requests into typed values, and values back into text for headers and
 * pages. On bad input the number parsers return nothing and parseRange() a RangeResult, so the
 * caller chooses the answer instead of receiving a default. The functions share no state and can
 * be called in any order.
 */
#include "http_util.h"

#include <QList>
#include <QUrl>

#include <cmath>

namespace zelvano::ls {

namespace {

QString decodeFormComponent(QByteArray part)
{
    // Pluses go first: a "%2B" decoded earlier would yield a real plus and then be turned into a
    // space. "a+b%2Bc" becomes "a b+c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

QHash<QString, QString> parseFormBody(const QByteArray &body)
{
    QHash<QString, QString> fields;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        // A pair without "=" is kept as a name with an empty value, while "=x" has no name and is
        // dropped below.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray rawName = eq < 0 ? pair : pair.left(eq);
        const QByteArray rawValue = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        const QString name = decodeFormComponent(rawName);
        if (name.isEmpty())
            continue;
        fields.insert(name, decodeFormComponent(rawValue));
    }
    return fields;
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-'))
        i = 1;
    if (i >= t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t.at(k) < QLatin1Char('0') || t.at(k) > QLatin1Char('9'))
            return std::nullopt;
    }
    // After the digit check the conversion can fail only on a number outside 64 bits, such as
    // 9223372036854775808.
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Digits with at most one point; no exponent, no "inf"/"nan".
    int points = 0;
    int digits = 0;
    for (qsizetype k = 0; k < t.size(); ++k) {
        const QChar c = t.at(k);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else if (k == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))
            continue;
        else
            return std::nullopt;
    }
    // Refuses a lone sign or point, which the loop lets through, and a text such as "1.2.3".
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Writes `range` only when it returns Satisfiable. For a body of 1000 bytes, "bytes=900-2000"
// gives 900 to 999 and "bytes=-200" gives 800 to 999; "bytes=1000-" starts past the end and is
// Unsatisfiable.
RangeResult parseRange(const QByteArray &header, qint64 size, ByteRange *range)
{
    const QByteArray h = header.trimmed();
    if (h.isEmpty())
        return RangeResult::None;
    if (!h.startsWith("bytes="))
        return RangeResult::None; // unknown unit: ignore, send the whole body
    const QByteArray bytes = h.mid(6).trimmed();
    if (bytes.contains(','))
        return RangeResult::None; // several ranges: we answer with the whole body
    const qsizetype dash = bytes.indexOf('-');
    if (dash < 0)
        return RangeResult::Unsatisfiable;
    const QByteArray a = bytes.left(dash).trimmed();
    const QByteArray b = bytes.mid(dash + 1).trimmed();
    bool okA = false;
    bool okB = false;
    if (a.isEmpty()) {
        // suffix range: the last n bytes
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n <= 0 || size == 0)
            return RangeResult::Unsatisfiable;
        // A suffix longer than the body means the whole body, so the start stops at 0.
        range->first = std::max<qint64>(0, size - n);
        range->last = size - 1;
        return RangeResult::Satisfiable;
    }
    const qint64 first = a.toLongLong(&okA);
    if (!okA || first < 0 || first >= size)
        return RangeResult::Unsatisfiable;
    qint64 last = size - 1;
    if (!b.isEmpty()) {
        last = b.toLongLong(&okB);
        if (!okB || last < first)
            return RangeResult::Unsatisfiable;
        last = std::min(last, size - 1);
    }
    range->first = first;
    range->last = last;
    return RangeResult::Satisfiable;
}

QString htmlEscape(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Replaced last: toHtmlEscaped() leaves the apostrophe alone, and run afterwards it would
    // escape the ampersand of this entity again.
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QByteArray contentTypeForFile(const QString &fileName)
{
    const QString n = fileName.toLower();
    if (n.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (n.endsWith(QLatin1String(".ts")))
        return "video/mp2t";
    if (n.endsWith(QLatin1String(".mp4")))
        return "video/mp4";
    if (n.endsWith(QLatin1String(".jpg")) || n.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (n.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}

QString formatAmount(double amount)
{
    const double rounded = std::round(amount * 100.0) / 100.0;
    QString text = QString::number(rounded, 'f', 2);
    // Zeros are cut only as far as the point: 4999.5 goes from "4999.50" to "4999,5", and 1500
    // from "1500.00" over "1500." to "1500", keeping its own zeros.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace zelvano::ls
