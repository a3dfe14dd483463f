#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Reading rules shared by every record decoded from the service's JSON. The service writes the
// same value sometimes as a number and sometimes as text, so numbers are read from their text form.
namespace JsonRead {

// The text form of a JSON value: a string as it is, an integer in decimal ("2"), a real with at
// least one decimal ("2.0", "2999.5"), true/false, and the empty text for null or missing.
[[nodiscard]] QString textForm(const QJsonValue &value);

// A whole decimal number read from the text form (sign and surrounding blanks accepted);
// anything else, a real such as 17.0 included, gives 0.
[[nodiscard]] qint64 wholeNumber(const QJsonValue &value);
[[nodiscard]] std::optional<qint64> parseWholeNumber(const QString &text);

// A real number read from the text form; text that does not read gives 0.
[[nodiscard]] double realNumber(const QJsonValue &value);

// A text member: a string, or the empty text when null or missing; any other JSON type makes
// the record unreadable (nullopt).
[[nodiscard]] std::optional<QString> text(const QJsonValue &value);

// The shortest decimal text that reads back as the same number, always with a decimal point
// (1500 -> "1500.0", 2999.5 -> "2999.5").
[[nodiscard]] QString decimalText(double value);

} // namespace JsonRead
