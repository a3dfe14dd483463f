#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One JSON value as the reading rules see it: its kind, and for numbers whether the service wrote
// it as an integer (17) or as a real (17.0). The service writes the same value sometimes as a
// number and sometimes as text, so the rules read numbers from their text form.
struct JsonScalar
{
    enum class Kind { Null, Bool, Integer, Real, String, Array, Object };

    Kind kind = Kind::Null;
    // String: the text; Array and Object: the JSON text as written; Bool: "true" or "false".
    QString text;
    qint64 integer = 0;
    double real = 0.0;

    // A string as it is, an integer in decimal ("2"), a real with a decimal point or an exponent
    // ("2.0", "2999.5", "1e+21"), true/false, a container as its JSON text, and the empty text
    // for null.
    [[nodiscard]] QString textForm() const;
};

// Reading rules shared by every record decoded from the service's JSON.
namespace JsonRead {

// A whole decimal number read from the text form (sign and surrounding blanks accepted);
// anything else, a real such as 17.0 included, gives 0.
[[nodiscard]] qint64 wholeNumber(const JsonScalar &value);
[[nodiscard]] std::optional<qint64> parseWholeNumber(const QString &text);

// A real number read from the text form; text that does not read as a finite number gives 0.
[[nodiscard]] double realNumber(const JsonScalar &value);

// A text member: a string, or the empty text when null or missing; any other JSON type makes
// the record unreadable (nullopt).
[[nodiscard]] std::optional<QString> text(const JsonScalar &value);

// The shortest decimal text that reads back as the same number, always with a decimal point or
// an exponent: 1500 -> "1500.0", 2999.5 -> "2999.5", 1e21 -> "1e+21", 1.5e-7 -> "1.5e-7".
[[nodiscard]] QString decimalText(double value);

// The same rules on a value that went through QJsonDocument. Qt's parser stores a real without
// fraction (17.0) as an integer, so these cannot tell 17.0 from 17: records whose numbers matter
// are read from the answer text with JsonReader instead.
[[nodiscard]] JsonScalar scalar(const QJsonValue &value);
[[nodiscard]] QString textForm(const QJsonValue &value);
[[nodiscard]] qint64 wholeNumber(const QJsonValue &value);
[[nodiscard]] double realNumber(const QJsonValue &value);
[[nodiscard]] std::optional<QString> text(const QJsonValue &value);

} // namespace JsonRead
