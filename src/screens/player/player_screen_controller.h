#pragma once

#include "app_lifecycle.h"
#include "auto_quality.h"
#include "hls_quality_service.h"
#include "media_controls.h"
#include "pip_window.h"
#include "playback_source.h"
#include "screen_timer.h"
#include "video_screen_controller.h"

#include <QDateTime>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AppContext;
class PrefsService;

// What the player screen relies on; the application context gives the real ones.
struct PlayerScreenServices
{
    PrefsService *prefs = nullptr;
    // Gives an empty list at once when `stop` is requested.
    std::function<QCoro::Task<QList<HlsQuality>>(QString masterUrl, std::stop_token stop)>
        fetchQualities;
    // The link's rate measured last in this run, bits a second (0: none yet), kept up to date by
    // the screen for the next one; none kept when null.
    qint64 *linkRate = nullptr;
    std::function<QCoro::Task<>(qint64 movieId, qint64 userId, qint64 seconds, QDateTime sentAt)>
        addView;
    // The signed-in user, read when the view is due.
    std::function<std::optional<qint64>()> userId;
    TimerFactory timers = &makeWallClockTimer;
    std::function<QDateTime()> now = &QDateTime::currentDateTime;

    [[nodiscard]] static PlayerScreenServices fromContext(AppContext &context);
};

// The film player: resumes where the viewer stopped, offers the stream's qualities, reports one
// view after a quarter of an hour, keeps the position when it closes or the application goes to
// the background, and can shrink the window into a picture-in-picture corner.
class PlayerScreenController : public VideoScreenController, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant routeData READ routeData WRITE setRouteData NOTIFY sourceChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged)
    Q_PROPERTY(QStringList qualityChoices READ qualityChoices NOTIFY qualitiesChanged)
    // Beside each choice, the data an hour of it uses ("≈ 1,2 Go/h"); empty for "Auto" and for a
    // variant that does not say its bandwidth.
    Q_PROPERTY(QStringList qualityUsage READ qualityUsage NOTIFY qualitiesChanged)
    Q_PROPERTY(bool hasQualities READ hasQualities NOTIFY qualitiesChanged)
    Q_PROPERTY(QString currentQuality READ currentQuality NOTIFY currentQualityChanged)
    // How "Auto" reads: "Auto · 360p" while it plays a variant of its choosing.
    Q_PROPERTY(QString autoLabel READ autoLabel NOTIFY currentQualityChanged)
    Q_PROPERTY(bool isInPip READ isInPip NOTIFY isInPipChanged)
    // Whether the picture-in-picture window can be kept above the others and in its corner (not
    // on Wayland, where the compositor alone decides).
    Q_PROPERTY(bool pipKeptAbove READ pipKeptAbove CONSTANT)
    Q_PROPERTY(bool viewCounted READ viewCounted NOTIFY viewCountedChanged)
    // The stream was lost and is being opened again where it stopped.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)

public:
    static constexpr std::chrono::seconds viewDelay {900};
    static constexpr std::chrono::seconds saveInterval {10};
    static constexpr std::chrono::milliseconds pipPause {150};
    static constexpr auto autoQuality = "Auto";
    // A stream waiting this long for data is taken as lost.
    static constexpr std::chrono::seconds stallLimit {15};
    // How long a lost stream is tried again before its failure is shown.
    static constexpr std::chrono::minutes reconnectBudget {10};
    static constexpr std::chrono::seconds longestRetryWait {30};
    // A stream that ends this far before its length was cut off, not finished.
    static constexpr qint64 endMarginMs = 3000;

    // Made by QML: the services come from the application context, the player is libmpv's.
    explicit PlayerScreenController(QObject *parent = nullptr);
    PlayerScreenController(PlayerScreenServices services, VideoPlayer *player,
                           QObject *parent = nullptr);
    // The screen closes: the position is kept and the window is given back its normal form.
    ~PlayerScreenController() override;

    void classBegin() override { }
    void componentComplete() override { start(); }

    [[nodiscard]] QVariant routeData() const { return m_routeData; }
    void setRouteData(const QVariant &data);
    [[nodiscard]] QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    [[nodiscard]] const std::optional<PlaybackSource> &source() const { return m_source; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] const QList<HlsQuality> &qualities() const { return m_qualities; }
    // "Auto" followed by the label of every quality, greatest height first.
    [[nodiscard]] QStringList qualityChoices() const;
    [[nodiscard]] QStringList qualityUsage() const;
    // What an hour at that many bits a second comes to, as French readers write it.
    [[nodiscard]] static QString hourlyUse(qint64 bitsPerSecond);
    [[nodiscard]] bool hasQualities() const { return !m_qualities.isEmpty(); }
    [[nodiscard]] const QString &currentQuality() const { return m_currentQuality; }
    [[nodiscard]] QString autoLabel() const;
    // The variant "Auto" plays (an index into `qualities`), -1 while it leaves the choice to the
    // player (the master playlist).
    [[nodiscard]] qsizetype autoIndex() const { return m_autoIndex; }
    [[nodiscard]] const QString &masterUrl() const { return m_masterUrl; }
    [[nodiscard]] bool isInPip() const { return m_isInPip; }
    [[nodiscard]] static bool pipKeptAbove() { return PipWindow::clientPlacesWindows(); }
    [[nodiscard]] bool viewCounted() const { return m_viewCounted; }
    [[nodiscard]] bool reconnecting() const { return m_reconnecting; }
    // The wait before the next attempt at a lost stream after `failedAttempts` attempts: 1 s,
    // doubling each time, at most 30 s.
    [[nodiscard]] static std::chrono::seconds retryWait(int failedAttempts);

    // Opens the film where it resumes; not awaited.
    Q_INVOKABLE void start();
    // Reopens the stream in the chosen quality where it stands; "Auto" starts on the variant the
    // link measured so far carries (the master playlist when it cannot choose).
    Q_INVOKABLE void chooseQuality(const QString &label);
    Q_INVOKABLE void enterPip();
    Q_INVOKABLE void exitPip();
    // Keeps the current position for the next opening, with the film's length and the time (the
    // home screen's "Reprendre"); a position of 0 keeps the stored one.
    Q_INVOKABLE void savePosition();

Q_SIGNALS:
    void sourceChanged();
    void windowChanged();
    void qualitiesChanged();
    void currentQualityChanged();
    void isInPipChanged();
    void viewCountedChanged();
    // The desktop's media controls asked to stop: the screen closes.
    void closeRequested();
    void reconnectingChanged();

private:
    QCoro::Task<> initPlayer();
    void publishMediaControls();
    // Watches the stream for a dropped connection or a stall.
    void watchStream();
    void streamLost();
    QCoro::Task<> retryStream();
    void setReconnecting(bool reconnecting);
    QCoro::Task<> loadQualities(QString address);
    // Reopens the stream at `address` where it stands; `autoIndex` is the variant "Auto" moves to,
    // -1 for a quality the viewer chose or for the master playlist.
    QCoro::Task<> switchQuality(QString address, QString label, qsizetype autoIndex);
    // "Auto" looks at the link and the cache, and moves to another variant when they say so.
    void checkAuto();
    // Takes the player's latest download rate as a reading of the link.
    void readLink();
    // The link's steady rate now, else the one measured last in this run; 0 when none.
    [[nodiscard]] qint64 knownLinkRate() const;
    QCoro::Task<> reportView();
    QCoro::Task<> enterPipSteps();
    void startTimers();
    [[nodiscard]] qint64 resumePosition() const;
    void setIsInPip(bool inPip);

    PlayerScreenServices m_services;
    QVariant m_routeData;
    std::optional<PlaybackSource> m_source;
    bool m_started = false;
    QPointer<QWindow> m_window;
    AppLifecycle m_lifecycle;
    PipWindow m_pip;
    std::unique_ptr<ScreenTimer> m_viewTimer;
    std::unique_ptr<ScreenTimer> m_saveTimer;
    std::unique_ptr<MediaControls> m_mediaControls;
    // The stream's address in the chosen quality.
    QString m_streamAddress;
    // Openings this screen is waiting for: the player unloads the old media meanwhile.
    int m_ownOpenings = 0;
    std::unique_ptr<ScreenTimer> m_stallTimer;
    std::unique_ptr<ScreenTimer> m_retryTimer;
    // Since when the stream is lost and where it stopped, until it plays past that point again.
    std::optional<QDateTime> m_lostSince;
    qint64 m_lostAt = 0;
    int m_failedAttempts = 0;
    bool m_reconnecting = false;
    // Stopped when the screen goes: its requests end with it.
    std::stop_source m_closing;
    bool m_viewCounted = false;
    bool m_isInPip = false;
    QString m_masterUrl;
    QList<HlsQuality> m_qualities;
    QString m_currentQuality = QString::fromLatin1(autoQuality);
    qsizetype m_autoIndex = -1;
    // When the variant last changed, and whether it came down then.
    QDateTime m_steppedAt;
    bool m_steppedDown = false;
    std::unique_ptr<ScreenTimer> m_autoTimer;
    // The link's last readings in bits a second, oldest first; seconds it read nothing left out.
    QList<qint64> m_linkReadings;
};
