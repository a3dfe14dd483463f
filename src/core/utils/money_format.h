#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Amounts as the screens show them: whole FCFA (halves rounded away from zero), no thousands
// separator. Usable from C++ and, as the singleton MoneyFormat, from QML.
class MoneyFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The fixed rate of the dollar prices shown beside rental prices.
    static constexpr double fcfaPerDollar = 600.0;

    using QObject::QObject;

    // "1500"
    Q_INVOKABLE [[nodiscard]] static QString wholeFcfa(double amount);
    // "1500 FCFA"
    Q_INVOKABLE [[nodiscard]] static QString fcfa(double amount);
    // "2000 FCFA · $3.33": the dollar amount with two decimals and a decimal point.
    Q_INVOKABLE [[nodiscard]] static QString fcfaWithDollars(double amount);
};
