#pragma once

#include "api_client.h"
#include "auth_notifier.h"
#include "auth_service.h"
#include "download_manager.h"
#include "event_provider.h"
#include "event_service.h"
#include "hls_quality_service.h"
#include "movie_service.h"
#include "movies_provider.h"
#include "network_image_provider.h"
#include "preference_store.h"
#include "prefs_service.h"
#include "rental_download_service.h"
#include "subscription_provider.h"
#include "subscription_service.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Router;
class Snackbar;
class QQmlEngine;
class QJSEngine;

// Where the context keeps its files and whom it talks to; tests point these at temporary places.
struct AppContextOptions
{
    QString preferencesFile = PreferenceStore::defaultFilePath();
    QString dataDir = RentalDownloadService::defaultDataDir();
    QUrl apiBaseUrl = ApiClient::defaultBaseUrl();
    QString imageCacheDir = NetworkImageProvider::defaultDiskCacheDir();
    // The session's token in the desktop's keychain when it has one (else the preference file).
    bool systemKeychain = false;
    RentalDownloadService::Clock clock = &QDateTime::currentDateTime;
    // The user's documents folder, where the downloads screen looks.
    QString documentsDir = defaultDocumentsDir();
    // Where files the user asks for (calendar entries) are saved.
    QString downloadsDir = defaultDownloadsDir();

    [[nodiscard]] static QString defaultDocumentsDir();
    [[nodiscard]] static QString defaultDownloadsDir();
};

// The one registry of the process: the preference store, the shared service client, the services,
// every provider and the router. Made once by main() (or by a test), handed to QML as a
// singleton; screens never make their own.
class AppContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(AuthNotifier *auth READ auth CONSTANT)
    Q_PROPERTY(AsyncProvider *allMoviesProvider READ allMoviesProvider CONSTANT)
    Q_PROPERTY(AsyncProvider *freeMoviesProvider READ freeMoviesProvider CONSTANT)
    Q_PROPERTY(AsyncProvider *rentalMoviesProvider READ rentalMoviesProvider CONSTANT)
    Q_PROPERTY(AsyncProvider *subscriptionMoviesProvider READ subscriptionMoviesProvider CONSTANT)
    Q_PROPERTY(ProviderFamily *rentedMoviesProvider READ rentedMoviesProvider CONSTANT)
    Q_PROPERTY(DownloadManager *downloads READ downloads CONSTANT)
    Q_PROPERTY(AsyncProvider *amountsProvider READ amountsProvider CONSTANT)
    Q_PROPERTY(ProviderFamily *currentPlanProvider READ currentPlanProvider CONSTANT)
    Q_PROPERTY(
        ProviderFamily *subscriptionHistoryProvider READ subscriptionHistoryProvider CONSTANT)
    Q_PROPERTY(AsyncProvider *eventsProvider READ eventsProvider CONSTANT)
    Q_PROPERTY(ProviderFamily *myTicketsProvider READ myTicketsProvider CONSTANT)
    Q_PROPERTY(AsyncProvider *notificationsProvider READ notificationsProvider CONSTANT)

public:
    using Options = AppContextOptions;

    explicit AppContext(Options options, QObject *parent = nullptr);
    ~AppContext() override;

    [[nodiscard]] static AppContext *instance();
    static AppContext *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] PreferenceStore &preferences() { return m_preferences; }
    [[nodiscard]] PrefsService &prefs() { return m_prefs; }
    [[nodiscard]] ApiClient &api() { return m_api; }
    [[nodiscard]] HlsQualityService &qualities() { return m_qualities; }
    // The link's rate the player last measured in this run, in bits a second (0: none yet): the
    // next film's "Auto" starts from it.
    [[nodiscard]] qint64 &linkRate() { return m_linkRate; }
    [[nodiscard]] RentalDownloadService &rentals() { return m_rentals; }
    [[nodiscard]] DownloadManager *downloads() { return &m_downloads; }
    [[nodiscard]] Router *router() { return m_router; }
    [[nodiscard]] Snackbar *snackbar() { return m_snackbar; }
    // Where the network image provider keeps downloaded pictures.
    [[nodiscard]] const QString &imageCacheDir() const { return m_options.imageCacheDir; }
    [[nodiscard]] MovieService &movieService() { return m_movieService; }
    [[nodiscard]] AuthService &authService() { return m_authService; }
    [[nodiscard]] SubscriptionService &subscriptionService() { return m_subscriptionService; }
    [[nodiscard]] EventService &eventService() { return m_eventService; }
    [[nodiscard]] AsyncProvider *eventsProvider() const { return m_eventsProvider; }
    [[nodiscard]] ProviderFamily *myTicketsProvider() const { return m_myTicketsProvider; }
    [[nodiscard]] AsyncProvider *notificationsProvider() const { return m_notificationsProvider; }
    [[nodiscard]] AsyncProvider *amountsProvider() const { return m_amountsProvider; }
    [[nodiscard]] ProviderFamily *currentPlanProvider() const { return m_currentPlanProvider; }
    [[nodiscard]] ProviderFamily *subscriptionHistoryProvider() const
    {
        return m_subscriptionHistoryProvider;
    }
    // Discards the user's cached lists that a payment can change (rented films, current plan,
    // subscription history, tickets), so that they are fetched again when next watched.
    void invalidatePurchases(qint64 userId);
    // The session holder, made (and its restore started) the first time something reads it.
    [[nodiscard]] AuthNotifier *auth();

    // The catalogue's lists (see MoviesProvider); the rented films are keyed by user id.
    [[nodiscard]] AsyncProvider *allMoviesProvider() { return &m_allMoviesProvider; }
    [[nodiscard]] AsyncProvider *freeMoviesProvider() { return &m_freeMoviesProvider; }
    [[nodiscard]] AsyncProvider *rentalMoviesProvider() { return &m_rentalMoviesProvider; }
    [[nodiscard]] AsyncProvider *subscriptionMoviesProvider()
    {
        return &m_subscriptionMoviesProvider;
    }
    [[nodiscard]] ProviderFamily *rentedMoviesProvider() { return &m_rentedMoviesProvider; }
    [[nodiscard]] const QString &documentsDir() const { return m_options.documentsDir; }
    [[nodiscard]] const QString &downloadsDir() const { return m_options.downloadsDir; }

    // True once start-up has done its work and the root object may show.
    [[nodiscard]] bool started() const { return m_started; }
    void markStarted();

Q_SIGNALS:
    void startedChanged();

private:
    Options m_options;
    PreferenceStore m_preferences;
    PrefsService m_prefs;
    ApiClient m_api;
    HlsQualityService m_qualities;
    qint64 m_linkRate = 0;
    RentalDownloadService m_rentals;
    DownloadManager m_downloads;
    Router *m_router = nullptr;
    Snackbar *m_snackbar = nullptr;
    // Hourly while the application runs: the copies are judged by the clock (RentalClock).
    QTimer m_copyClock;
    MovieService m_movieService {m_api};
    AuthService m_authService {m_api};
    SubscriptionService m_subscriptionService {m_api};
    AsyncProvider *m_amountsProvider = SubscriptionProviders::amounts(m_subscriptionService, this);
    ProviderFamily *m_currentPlanProvider
        = SubscriptionProviders::currentPlan(m_subscriptionService, this);
    ProviderFamily *m_subscriptionHistoryProvider
        = SubscriptionProviders::history(m_subscriptionService, this);
    EventService m_eventService {m_api};
    AsyncProvider *m_eventsProvider = EventProviders::events(m_eventService, this);
    ProviderFamily *m_myTicketsProvider = EventProviders::myTickets(m_eventService, this);
    AsyncProvider *m_notificationsProvider = EventProviders::notifications(m_eventService, this);
    AuthNotifier *m_auth = nullptr;
    bool m_started = false;
    // Declared after the services they call, so that they go first.
    AsyncProvider m_allMoviesProvider {MoviesProvider::allMovies(m_movieService)};
    AsyncProvider m_freeMoviesProvider {MoviesProvider::freeMovies(m_movieService)};
    AsyncProvider m_rentalMoviesProvider {MoviesProvider::rentalMovies(m_movieService)};
    AsyncProvider m_subscriptionMoviesProvider {MoviesProvider::subscriptionMovies(m_movieService)};
    ProviderFamily m_rentedMoviesProvider {MoviesProvider::rentedMovies(m_movieService)};
};
