/*
 * Picks the largest decimal unit the size reaches and formats it with fixed French rules, whatever
 * the system locale.
 */
#include "data_size.h"

#include <QLocale>

namespace DataSize {

QString text(qint64 bytes)
{
    QLocale french(QLocale::French, QLocale::France);
    // Without this, 1234,5 Go would get a separator inside its thousands.
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    constexpr double kilo = 1000.0;
    const double value = static_cast<double>(bytes);
    // Negative sizes also end here, as plain octets.
    if (value < kilo)
        return french.toString(bytes) + QStringLiteral(" o");
    if (value < kilo * kilo)
        return french.toString(value / kilo, 'f', 0) + QStringLiteral(" ko");
    if (value < kilo * kilo * kilo)
        return french.toString(value / (kilo * kilo), 'f', 0) + QStringLiteral(" Mo");
    return french.toString(value / (kilo * kilo * kilo), 'f', 1) + QStringLiteral(" Go");
}

} // namespace DataSize
