/*
 * Reads the three texts of a profile from a JSON object before building anything: one that
 * JsonRead::text refuses makes the whole result nullopt instead of a partly read profile.
 */
#include "account.h"

#include "json_scalar.h"

Account::Account(QString username, QString contact, QString email)
    : m_username(std::move(username))
    , m_contact(std::move(contact))
    , m_email(std::move(email))
{ }

std::optional<Account> Account::fromJson(const QJsonObject &json)
{
    const auto username = JsonRead::text(json.value(QLatin1String("username")));
    const auto contact = JsonRead::text(json.value(QLatin1String("contact")));
    const auto email = JsonRead::text(json.value(QLatin1String("email")));
    if (!username || !contact || !email)
        return std::nullopt;
    return Account(*username, *contact, *email);
}
