// Demo data of the local service.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace zelvano::ls {

class Database;

// Fills the empty database that `db` has open on `sql` with the demo catalogue, accounts, events,
// notifications, prices, subscriptions, rentals, likes and views, inside the caller's
// transaction. Dates are relative to now. Accounts, purchases, likes and views go through `db`;
// what only the demo data writes (films, plans, events, notifications) goes straight to `sql`.
bool seedDemoData(Database &db, QSqlDatabase &sql, QString *error);

// Adds generated films until at least `count` exist, inside the caller's transaction.
bool ensureExtraFilms(QSqlDatabase &db, int count, QString *error);

} // namespace zelvano::ls
