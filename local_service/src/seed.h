// Demo data of the local service.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace zelvano::ls {

// Fills an empty database with the demo catalogue, accounts, events, notifications,
// prices, subscriptions, rentals, likes and views. Dates are relative to now.
bool seedDemoData(QSqlDatabase &db, QString *error);

// Adds generated films until at least `count` exist.
bool ensureExtraFilms(QSqlDatabase &db, int count, QString *error);

} // namespace zelvano::ls
