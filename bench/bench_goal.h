#pragma once

#include <QString>

// A benchmark's goal on a line of its own, in the one form a script checks:
// "goal <name>: <value> (<= <target>)" or "goal <name>: <value> (>= <target>)".
namespace BenchGoal {

inline QString line(const QString &name, double value, const char *bound, double target,
                    int decimals)
{
    return QStringLiteral("goal %1: %2 (%3 %4)")
        .arg(name, QString::number(value, 'f', decimals), QLatin1String(bound),
             QString::number(target, 'f', decimals));
}

// The value must not exceed the target.
inline QString atMost(const QString &name, double value, double target, int decimals = 2)
{
    return line(name, value, "<=", target, decimals);
}

// The value must reach the target.
inline QString atLeast(const QString &name, double value, double target, int decimals = 2)
{
    return line(name, value, ">=", target, decimals);
}

} // namespace BenchGoal
