#pragma once

#include "movie_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AsyncProvider;
class AuthNotifier;
class ProviderFamily;
class Router;

// "Mes locations": the signed-in user's rented films, searched by title and filtered by type.
// Follows the session: signed out it shows nothing to search, and a sign-in (or another user)
// watches that user's list at once.
class RentalsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString typeFilter READ typeFilter WRITE setTypeFilter NOTIFY typeFilterChanged)
    Q_PROPERTY(QStringList typeFilters READ typeFilters CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(MovieListModel *rentals READ rentals CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    // The controller of the process' context, as QML makes it.
    explicit RentalsController(QObject *parent = nullptr);
    RentalsController(AuthNotifier &auth, ProviderFamily &rented, Router &router, QObject *parent);

    [[nodiscard]] bool signedIn() const { return m_provider; }
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] const QString &typeFilter() const { return m_typeFilter; }
    // One of typeFilters(); anything else is ignored.
    void setTypeFilter(const QString &filter);
    [[nodiscard]] static QStringList typeFilters();
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] MovieListModel *rentals() { return &m_rentals; }
    // What the list says when nothing is left of it.
    [[nodiscard]] QString emptyText() const;

    // Pull-to-refresh: the user's list is fetched again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void signIn();

Q_SIGNALS:
    void signedInChanged();
    void queryChanged();
    void typeFilterChanged();
    void stateChanged();
    void emptyTextChanged();

private:
    void followSession();
    void takeList();
    void setList(QList<Movie> list);
    void applyFilters();

    AuthNotifier &m_auth;
    ProviderFamily &m_rented;
    Router &m_router;
    // The signed-in user's list; null while signed out.
    QPointer<AsyncProvider> m_provider;
    qint64 m_userId = 0;
    QList<Movie> m_list;
    QString m_query;
    QString m_typeFilter;
    State m_state = State::Loading;
    MovieListModel m_rentals;
};
