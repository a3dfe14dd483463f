#pragma once

#include "movie_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AsyncProvider;
class AuthNotifier;
class ProviderFamily;
class RentalDownloadService;
class Router;

// "Mes locations": the signed-in user's rented films, searched by title and filtered by type.
// Follows the session: signed out it shows nothing to search, and a sign-in (or another user)
// watches that user's list at once. When the service cannot be reached (no answer, or an error
// in place of the list), the user's offline copies stand in for it, each with its time left, and
// the list is the service's again once a pull reaches it; without any copy the list is empty.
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
    // The list holds the offline copies: the service could not be reached.
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)

public:
    enum class State { Loading, Data };
    Q_ENUM(State)

    // The controller of the process' context, as QML makes it.
    explicit RentalsController(QObject *parent = nullptr);
    RentalsController(AuthNotifier &auth, ProviderFamily &rented, RentalDownloadService &copies,
                      Router &router, QObject *parent);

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
    [[nodiscard]] bool offline() const { return m_offline; }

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
    void offlineChanged();

private:
    void followSession();
    void takeList();
    // The signed-in user's playable copies (and those of earlier versions, which kept no account),
    // by title; a line each with its time left.
    void takeCopies();
    void setList(QList<Movie> list, QHash<qint64, QString> subtitles = {});
    void setOffline(bool offline);
    void applyFilters();

    AuthNotifier &m_auth;
    ProviderFamily &m_rented;
    RentalDownloadService &m_copies;
    Router &m_router;
    // The signed-in user's list; null while signed out.
    QPointer<AsyncProvider> m_provider;
    qint64 m_userId = 0;
    QList<Movie> m_list;
    // By film id, the line a card shows in place of its category.
    QHash<qint64, QString> m_subtitles;
    bool m_offline = false;
    QString m_query;
    QString m_typeFilter;
    State m_state = State::Loading;
    MovieListModel m_rentals;
};
