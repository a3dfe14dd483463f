#pragma once

#include "api_client.h"
#include "hls_quality_service.h"
#include "movie_service.h"
#include "preference_store.h"
#include "prefs_service.h"
#include "rental_download_service.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Router;
class QQmlEngine;
class QJSEngine;

// Where the context keeps its files and whom it talks to; tests point these at temporary places.
struct AppContextOptions
{
    QString preferencesFile = PreferenceStore::defaultFilePath();
    QString dataDir = RentalDownloadService::defaultDataDir();
    QUrl apiBaseUrl = ApiClient::defaultBaseUrl();
    PrefsService::TokenVault tokenVault = PrefsService::TokenVault::PreferenceFile;
    RentalDownloadService::Clock clock = &QDateTime::currentDateTime;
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

public:
    using Options = AppContextOptions;

    explicit AppContext(Options options, QObject *parent = nullptr);
    ~AppContext() override;

    [[nodiscard]] static AppContext *instance();
    static AppContext *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] PreferenceStore &preferences() { return m_preferences; }
    [[nodiscard]] PrefsService &prefs() { return m_prefs; }
    [[nodiscard]] ApiClient &api() { return m_api; }
    [[nodiscard]] RentalDownloadService &rentals() { return m_rentals; }
    [[nodiscard]] MovieService &movies() { return m_movies; }
    [[nodiscard]] HlsQualityService &hlsQualities() { return m_hlsQualities; }
    [[nodiscard]] Router *router() { return m_router; }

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
    RentalDownloadService m_rentals;
    MovieService m_movies;
    HlsQualityService m_hlsQualities;
    Router *m_router = nullptr;
    bool m_started = false;
};
