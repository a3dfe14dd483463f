#pragma once

#include <QString>

// The checks of the account forms. Each gives the message shown under its field, or the empty
// text when the text passes. Texts are checked exactly as typed (surrounding spaces count) and
// lengths are UTF-16 code units.
namespace FormChecks {

[[nodiscard]] QString required(const QString &text);
[[nodiscard]] QString email(const QString &text);
[[nodiscard]] QString password(const QString &text);

} // namespace FormChecks
