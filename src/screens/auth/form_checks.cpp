/*
 * Maps each field's text to a French message, or to an empty string when it passes.
 */
#include "form_checks.h"

namespace FormChecks {

namespace {
constexpr qsizetype minimumPasswordLength = 6;
}

QString required(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Champ requis") : QString();
}

QString email(const QString &text)
{
    // Emptiness comes first: "" gets the required message, "ab" the invalid one, and "a@b" passes.
    if (text.isEmpty())
        return required(text);
    return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Email invalide");
}

QString password(const QString &text)
{
    if (text.isEmpty())
        return required(text);
    // Five characters fail, six pass.
    return text.size() < minimumPasswordLength ? QStringLiteral("Minimum 6 caractères") : QString();
}

} // namespace FormChecks
