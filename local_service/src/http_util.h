// Small HTTP helpers of the local service: form bodies, byte ranges, HTML escaping.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace zelvano::ls {

// Decodes an application/x-www-form-urlencoded body (UTF-8): fields are split at "&",
// name and value at the first "=", "+" stands for a space and %XX for one byte.
// A name given twice keeps its last value, as PHP's $_POST does.
QHash<QString, QString> parseFormBody(const QByteArray &body);

// Reads a whole decimal number the way the service expects identifiers and counts:
// optional blanks around, optional sign, digits only.
std::optional<qint64> parseInteger(const QString &text);

// Reads a decimal number such as 1500, 1500.0 or 4999.5 (a point as decimal mark).
std::optional<double> parseDecimal(const QString &text);

struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0; // inclusive
};

enum class RangeResult { None, Satisfiable, Unsatisfiable };

// Parses a "Range: bytes=a-b" header (one range; "a-", "-n" accepted) for a body of
// `size` bytes.
RangeResult parseRange(const QByteArray &header, qint64 size, ByteRange *range);

QString htmlEscape(const QString &text);

// Content type of a served media file from its name's ending.
QByteArray contentTypeForFile(const QString &fileName);

// Amount as shown on the payment pages: "1500", "4999,5" (French decimal comma).
QString formatAmount(double amount);

} // namespace zelvano::ls
