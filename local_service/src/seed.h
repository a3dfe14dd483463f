// Demo data of the local service.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace zelvano::ls {

struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// New random salt; `iterations` 0 means kPasswordIterations.
PasswordHash hashPassword(const QString &password, int iterations = 0);
bool verifyPassword(const QString &password, const QByteArray &salt, const QByteArray &hash,
                    int iterations);

// Fills an empty database with the demo catalogue, accounts, events, notifications,
// prices, subscriptions, rentals, likes and views. Dates are relative to now.
bool seedDemoData(QSqlDatabase &db, QString *error);

// Adds generated films until at least `count` exist.
bool ensureExtraFilms(QSqlDatabase &db, int count, QString *error);

} // namespace zelvano::ls
