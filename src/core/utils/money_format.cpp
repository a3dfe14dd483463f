/*
 * Formats amounts as text, each wider form building on the narrower one, with fixed() doing the
 * digits for both currencies.
 */
#include "money_format.h"

#include <algorithm>
#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A negative amount that rounds to zero shows as a plain zero.
    if (text.startsWith(u'-')
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.remove(0, 1);
    return text;
}

} // namespace

QString MoneyFormat::wholeFcfa(double amount)
{
    // Rounded first because formatting alone may take a half to the even neighbour: 2.5 must show
    // as "3".
    return fixed(std::round(amount), 0);
}

QString MoneyFormat::fcfa(double amount)
{
    return wholeFcfa(amount) + QStringLiteral(" FCFA");
}

QString MoneyFormat::fcfaWithDollars(double amount)
{
    // Converted from the unrounded amount.
    return fcfa(amount) + QStringLiteral(" · $") + fixed(amount / fcfaPerDollar, 2);
}
