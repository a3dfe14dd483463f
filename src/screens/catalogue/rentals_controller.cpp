/*
 * Shows the signed-in user's rentals, or the copies on the device when the service gives an error
 * and no list. followSession() picks the user's provider when the session changes, and takeList()
 * reads from it either the service's list or, through takeCopies(), the local one. Both go through
 * setList(), which stores the full list, to applyFilters(), which hands m_rentals what the query
 * and type filter keep. Loosening a filter therefore needs no fetch.
 */
#include "rentals_controller.h"

#include "app_context.h"
#include "async_provider.h"
#include "auth_notifier.h"
#include "catalogue_rules.h"
#include "movies_provider.h"
#include "provider_family.h"
#include "rental_download_service.h"
#include "router.h"

#include <QFileInfo>
#include <QQmlEngine>

#include <algorithm>

RentalsController::RentalsController(QObject *parent)
    : RentalsController(
        *AppContext::instance()->auth(), *AppContext::instance()->rentedMoviesProvider(),
        AppContext::instance()->rentals(), *AppContext::instance()->router(), parent)
{ }

RentalsController::RentalsController(AuthNotifier &auth, ProviderFamily &rented,
                                     RentalDownloadService &copies, Router &router, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_rented(rented)
    , m_copies(copies)
    , m_router(router)
    , m_typeFilter(typeFilters().constFirst())
{
    // The model is a member and goes with the controller, so QML must not collect it.
    QQmlEngine::setObjectOwnership(&m_rentals, QQmlEngine::CppOwnership);
    connect(&m_auth, &AuthNotifier::stateChanged, this, &RentalsController::followSession);
    // The signal covers later changes; this call takes up a session that is already open.
    followSession();
}

void RentalsController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    applyFilters();
}

void RentalsController::setTypeFilter(const QString &filter)
{
    if (filter == m_typeFilter || !typeFilters().contains(filter))
        return;
    m_typeFilter = filter;
    Q_EMIT typeFilterChanged();
    applyFilters();
}

QStringList RentalsController::typeFilters()
{
    return CatalogueRules::rentalTypeFilters();
}

QString RentalsController::emptyText() const
{
    return CatalogueRules::rentalsEmptyText(m_list);
}

void RentalsController::refresh()
{
    // Signed out, m_userId is 0 and there is no list to fetch again.
    if (m_provider)
        m_rented.invalidate(m_userId);
}

void RentalsController::open(int index)
{
    if (index >= 0 && index < m_rentals.count())
        m_router.openMovie(m_rentals.movies().at(index));
}

void RentalsController::signIn()
{
    m_router.open(QStringLiteral("/login"));
}

void RentalsController::followSession()
{
    const AuthState &session = m_auth.state();
    AsyncProvider *provider
        = session.isConnected() && session.userId() ? m_rented.get(*session.userId()) : nullptr;
    // A session change that leaves the same provider keeps the list and the connection as they
    // are.
    if (provider == m_provider)
        return;
    // Read before m_provider changes, because signedIn() is derived from it. Passing straight from
    // one user to another emits no signedInChanged.
    const bool wasSignedIn = signedIn();
    // Otherwise the former user's provider would go on triggering takeList().
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    // Set before takeList() runs, since takeCopies() picks the copies by this id.
    m_userId = provider ? *session.userId() : 0;
    // Another user's list is never shown, not even while this one's loads.
    setList({});
    setOffline(false);
    if (m_provider) {
        connect(m_provider, &AsyncProvider::changed, this, &RentalsController::takeList);
        m_provider->watch();
    }
    // Also needed when signed out: without a provider it puts the state back to Loading.
    takeList();
    if (signedIn() != wasSignedIn)
        Q_EMIT signedInChanged();
}

void RentalsController::takeList()
{
    State state = State::Loading;
    if (m_provider && m_provider->hasValue()) {
        state = State::Data;
        // While m_offline is set, m_list and m_subtitles come from the copies, so the service's
        // list is stored whatever the sharing says. setList() then empties the subtitles through
        // its default argument.
        QList<Movie> list = MoviesProvider::movies(*m_provider);
        // A change of the provider's flags alone leaves the same list: no need to filter again.
        if (m_offline || !list.isSharedWith(m_list) || m_list.isEmpty())
            setList(std::move(list));
        setOffline(false);
    } else if (m_provider && m_provider->hasError()) {
        // An error counts as Data too: the screen shows the copies or, without any, the empty
        // text.
        state = State::Data;
        takeCopies();
    }
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

void RentalsController::takeCopies()
{
    QList<DownloadedRental> copies = m_copies.listAll();
    // Another account's copies stay hidden, and so do those that could not play.
    const auto unshown = [this](const DownloadedRental &copy) {
        // For user 7, copies with account 0 or 7 pass and those of account 8 do not. The account
        // is tested first, so the disk is not asked about other users' copies.
        return (copy.accountId() != 0 && copy.accountId() != m_userId)
            || !QFileInfo::exists(copy.playlistPath());
    };
    copies.removeIf(unshown);
    // Compares by the locale's rules, which place accented titles among the others, rather than by
    // character code.
    std::sort(copies.begin(), copies.end(), [](const auto &a, const auto &b) {
        return a.film().title().localeAwareCompare(b.film().title()) < 0;
    });
    QList<Movie> films;
    QHash<qint64, QString> lines;
    // Read once, so the times left are all measured from the same moment.
    const QDateTime now = m_copies.now();
    for (const DownloadedRental &copy : std::as_const(copies)) {
        films.append(copy.film());
        lines.insert(copy.film().id(), DownloadedRental::availableText(copy.remaining(now)));
    }
    setList(std::move(films), std::move(lines));
    setOffline(!copies.isEmpty());
}

void RentalsController::setList(QList<Movie> list, QHash<qint64, QString> subtitles)
{
    m_list = std::move(list);
    m_subtitles = std::move(subtitles);
    applyFilters();
    // The text depends on m_list and not on the filters, so it is announced here rather than in
    // applyFilters().
    Q_EMIT emptyTextChanged();
}

void RentalsController::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    Q_EMIT offlineChanged();
}

void RentalsController::applyFilters()
{
    QList<Movie> shown = CatalogueRules::filterRentals(m_list, m_query, m_typeFilter);
    QStringList subtitles;
    // The model gets one line per shown film, in the same order, so the lines are picked again by
    // id after filtering: if films 4, 9 and 2 lose 9, the lines are those of 4 and 2.
    if (!m_subtitles.isEmpty()) {
        for (const Movie &movie : std::as_const(shown))
            subtitles.append(m_subtitles.value(movie.id()));
    }
    m_rentals.setMovies(std::move(shown), std::move(subtitles));
}
