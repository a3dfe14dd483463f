/*
 * Runs a film from opening to closing. `start` launches `initPlayer`, which for a stream loads the
 * variants, picks one, opens it where the viewer stopped, then starts the timers and the watch on
 * the connection. Two loops follow: player signals and a timer feed `checkAuto`, which changes
 * variant through `switchQuality`, while a loss goes through `streamLost` and `retryStream` until
 * the stream plays again or the time is spent. `m_ownOpenings` and `m_reconnecting` keep the two
 * apart, and each coroutine checks that the screen still exists after a wait before it touches a
 * member.
 */
#include "player_screen_controller.h"

#include "api_constants.h"
#include "app_context.h"
#include "data_size.h"
#include "movie_service.h"
#include "mpv_player.h"
#include "prefs_service.h"
#include "window_placement.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

const QString failureText = QStringLiteral("Impossible de lire cette vidéo.");

} // namespace

PlayerScreenServices PlayerScreenServices::fromContext(AppContext &context)
{
    // The functions below hold pointers into the context, which must therefore outlive the
    // controller that receives them.
    HlsQualityService *qualities = &context.qualities();
    MovieService *movies = &context.movieService();
    return {
        .prefs = &context.prefs(),
        .fetchQualities =
            [qualities](QString url, std::stop_token stop) {
                return qualities->fetchQualities(std::move(url), std::move(stop));
            },
        .linkRate = &context.linkRate(),
        .addView =
            [movies](qint64 movieId, qint64 userId, qint64 seconds, const QDateTime &sentAt) {
                return movies->addView(movieId, userId, seconds, sentAt);
            },
        .userId = [&context] { return context.auth()->state().userId(); },
    };
}

PlayerScreenController::PlayerScreenController(QObject *parent)
    : PlayerScreenController(PlayerScreenServices::fromContext(*AppContext::instance()),
                             new MpvPlayer, parent)
{ }

// The base class reads the store from `services` before the move empties it; `m_pip` is
// initialised after `m_services` and so has to read it from the member.
PlayerScreenController::PlayerScreenController(PlayerScreenServices services, VideoPlayer *player,
                                               QObject *parent)
    : VideoScreenController(player, &services.prefs->store(), parent)
    , m_services(std::move(services))
    , m_pip(&m_services.prefs->store())
{
    connect(&m_lifecycle, &AppLifecycle::paused, this, &PlayerScreenController::savePosition);
}

PlayerScreenController::~PlayerScreenController()
{
    // The stop request goes first: a `QPointer` to this object is cleared only later, in QObject's
    // destructor, so a coroutine resumed in between relies on `m_closing` to know that it must
    // leave. The media controls and the timers go next, since their callbacks use this object, and
    // the last save comes while the player can still be asked for its position.
    m_closing.request_stop();
    m_mediaControls.reset();
    m_lifecycle.setWindow(nullptr);
    m_viewTimer.reset();
    m_saveTimer.reset();
    m_stallTimer.reset();
    m_retryTimer.reset();
    m_autoTimer.reset();
    savePosition();
    if (m_pip.isChanged())
        m_pip.restore();
}

void PlayerScreenController::setRouteData(const QVariant &data)
{
    // Once started, the source stays fixed: the resume position, the saves and the view report all
    // have to concern the same film.
    if (m_started)
        return;
    m_routeData = data;
    m_source = PlaybackSource::fromRouteData(data);
    Q_EMIT sourceChanged();
}

void PlayerScreenController::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    m_lifecycle.setWindow(window);
    Q_EMIT windowChanged();
}

QString PlayerScreenController::title() const
{
    return m_source ? m_source->movie().title() : QString();
}

QStringList PlayerScreenController::qualityChoices() const
{
    QStringList choices {QString::fromLatin1(autoQuality)};
    for (const HlsQuality &quality : m_qualities)
        choices.append(quality.label());
    return choices;
}

QStringList PlayerScreenController::qualityUsage() const
{
    // The empty first entry stands for "Auto" and keeps this list index for index with
    // `qualityChoices`.
    QStringList usage {QString()};
    for (const HlsQuality &quality : m_qualities)
        usage.append(hourlyUse(quality.bandwidth()));
    return usage;
}

QString PlayerScreenController::hourlyUse(qint64 bitsPerSecond)
{
    constexpr qint64 secondsPerHour = 3600;
    // The bound keeps the multiplication below from overflowing. A rate of 3,000,000 bits a second
    // gives 3,000,000 × 3600 / 8 = 1,350,000,000 bytes.
    if (bitsPerSecond <= 0 || bitsPerSecond > std::numeric_limits<qint64>::max() / secondsPerHour)
        return {};
    return QStringLiteral("≈ %1/h").arg(DataSize::text(bitsPerSecond * secondsPerHour / 8));
}

void PlayerScreenController::start()
{
    if (m_started)
        return;
    m_started = true;
    initPlayer();
}

qint64 PlayerScreenController::resumePosition() const
{
    // The same key as in `savePosition`: the address or the film's id. A failed read starts the
    // film from 0. `m_source` must be set, which `initPlayer` checks before it calls this.
    const auto stored = m_source->resumesByPath()
        ? m_services.prefs->getPlaybackPosition(m_source->address())
        : m_services.prefs->getPlaybackPosition(m_source->movie().id());
    return stored.ok() ? stored.value() : 0;
}

QCoro::Task<> PlayerScreenController::initPlayer()
{
    if (!m_source) {
        showFailure(failureText, Failure {QStringLiteral("aucun film à lire")});
        co_return;
    }
    QPointer<PlayerScreenController> self(this);
    const PlaybackSource source = *m_source;
    publishMediaControls();
    QString address = source.address();
    if (!source.isLocal()) {
        // The variants first, from one short playlist: "Auto" opens one of them at once. The
        // master would have the player read every variant's start and then play the best.
        m_masterUrl = address;
        co_await loadQualities(m_masterUrl);
        if (!self || m_closing.stop_requested())
            co_return;
        // With no reading yet, this uses the rate an earlier screen left in `linkRate`. An index
        // of -1, as for an empty list, falls back to the master playlist.
        m_autoIndex = AutoQuality::start(m_qualities, knownLinkRate());
        m_streamAddress = m_autoIndex >= 0 ? m_qualities.at(m_autoIndex).url() : m_masterUrl;
        address = m_streamAddress;
        Q_EMIT currentQualityChanged();
    }
    if (!co_await openMedia(address, resumePosition(), failureText)) {
        // Nothing plays: there is nothing to choose from.
        if (self && !m_qualities.isEmpty()) {
            m_qualities.clear();
            m_autoIndex = -1;
            Q_EMIT qualitiesChanged();
            Q_EMIT currentQualityChanged();
        }
        co_return;
    }
    startTimers();
    if (!source.isLocal()) {
        // Set before the watch begins, because `checkAuto` measures from this moment how long the
        // variant has been playing.
        m_steppedAt = m_services.now();
        watchStream();
    }
}

std::chrono::seconds PlayerScreenController::retryWait(int failedAttempts)
{
    // The waits run 1, 2, 4, 8, 16, then 30 s. The clamp also bounds the shift, however many
    // attempts have failed.
    const int doublings = std::clamp(failedAttempts, 0, 5); // 32 s is past the longest wait
    return std::min(std::chrono::seconds(1 << doublings), longestRetryWait);
}

void PlayerScreenController::watchStream()
{
    // Called only after the first opening succeeded, so a film that never opened shows its failure
    // at once instead of being tried again.
    VideoPlayer *player = this->player();
    m_stallTimer = m_services.timers();
    m_retryTimer = m_services.timers();
    // The media unloaded by itself (the connection broke), not by an opening of this screen.
    connect(player, &VideoPlayer::loadedChanged, this, [this, player] {
        if (!player->loaded() && m_ownOpenings == 0)
            streamLost();
    });
    connect(player, &VideoPlayer::endedChanged, this, [this, player] {
        // For a length of 7,200,000 ms, an end at 7,196,000 is a loss and one at 7,198,000 is the
        // real end. Without a known length nothing can be told, and the end is taken as it comes.
        if (player->ended() && player->duration() > 0
            && player->position() < player->duration() - endMarginMs)
            streamLost();
    });
    connect(player, &VideoPlayer::bufferingChanged, this, [this, player] {
        // The limit applies to one unbroken wait: data coming back stops the timer, and the next
        // wait counts from zero.
        if (!player->buffering()) {
            m_stallTimer->stop();
            return;
        }
        m_stallTimer->start(stallLimit, false, [this] { streamLost(); });
        // The cache ran dry: "Auto" comes down now, not at its next look.
        checkAuto();
    });
    connect(player, &VideoPlayer::downloadRateChanged, this, &PlayerScreenController::readLink);
    m_autoTimer = m_services.timers();
    m_autoTimer->start(AutoQuality::checkInterval, true, [this] { checkAuto(); });
    // Back past the point where it stopped: the next loss starts its count afresh.
    connect(player, &VideoPlayer::positionChanged, this, [this, player] {
        // After a stop at 60,000 ms, the loss is forgotten only past 61,000. A stream that reopens
        // and drops again before that keeps its first date and its count of failures, so the waits
        // go on growing and the budget is not renewed.
        if (m_lostSince && !m_reconnecting && player->position() > m_lostAt + 1000) {
            m_lostSince.reset();
            m_failedAttempts = 0;
        }
    });
}

void PlayerScreenController::streamLost()
{
    // One break can raise several signals, such as unloaded and ended; the first starts the
    // retries and the others must not restart the timer.
    if (m_reconnecting || m_closing.stop_requested())
        return;
    m_stallTimer->stop();
    // Kept from the first loss on, so that further drops resume at the same place and draw on the
    // same budget.
    if (!m_lostSince) {
        m_lostSince = m_services.now();
        m_lostAt = player()->position();
    }
    setReconnecting(true);
    m_retryTimer->start(retryWait(m_failedAttempts), false, [this] { retryStream(); });
}

QCoro::Task<> PlayerScreenController::retryStream()
{
    QPointer<PlayerScreenController> self(this);
    // The player unloads the old media during the opening; while this count is above 0,
    // `watchStream` does not take that for another loss.
    ++m_ownOpenings;
    const Status opened = co_await player()->open(m_streamAddress, m_lostAt);
    if (!self || m_closing.stop_requested())
        co_return;
    --m_ownOpenings;
    if (opened.ok()) {
        // A stream cut off before its end paused the player there.
        player()->setPaused(false);
        setReconnecting(false);
        // Its cache starts empty, as after a change of variant.
        m_steppedAt = m_services.now();
        co_return;
    }
    ++m_failedAttempts;
    const qint64 budgetMs = std::chrono::milliseconds(reconnectBudget).count();
    // `m_lostSince` is still set here, since the position handler clears it only when not
    // reconnecting. The budget is looked at after a failed attempt, so the failure may show
    // somewhat later than the ten minutes.
    if (m_lostSince->msecsTo(m_services.now()) >= budgetMs) {
        setReconnecting(false);
        showFailure(failureText, opened.failure());
        co_return;
    }
    m_retryTimer->start(retryWait(m_failedAttempts), false, [this] { retryStream(); });
}

void PlayerScreenController::setReconnecting(bool reconnecting)
{
    if (m_reconnecting == reconnecting)
        return;
    m_reconnecting = reconnecting;
    Q_EMIT reconnectingChanged();
}

void PlayerScreenController::publishMediaControls()
{
    const Movie &film = m_source->movie();
    MediaTrack track {film.id(), film.title(),
                      film.image().isEmpty() ? QString() : ApiConstants::posterUrl(film.image())};
    m_mediaControls = std::make_unique<MediaControls>(player(), std::move(track));
    connect(m_mediaControls.get(), &MediaControls::raiseRequested, this, [this] {
        // The window gets its normal form back before it is brought forward.
        if (m_isInPip)
            exitPip();
        if (m_window)
            WindowPlacement::bringForward(*m_window);
    });
    connect(m_mediaControls.get(), &MediaControls::stopRequested, this,
            &PlayerScreenController::closeRequested);
    m_mediaControls->publish();
}

void PlayerScreenController::startTimers()
{
    if (m_source->reportsViews()) {
        m_viewTimer = m_services.timers();
        m_viewTimer->start(viewDelay, false, [this] { reportView(); });
    }
    // A crash or a power cut loses at most these few seconds of the position.
    m_saveTimer = m_services.timers();
    m_saveTimer->start(saveInterval, true, [this] {
        if (player()->playing())
            savePosition();
    });
}

QCoro::Task<> PlayerScreenController::loadQualities(QString address)
{
    QPointer<PlayerScreenController> self(this);
    // The local copy keeps the callable, and what it captured, alive through the wait even if the
    // screen is destroyed meanwhile.
    const auto fetch = m_services.fetchQualities;
    QList<HlsQuality> qualities = co_await fetch(std::move(address), m_closing.get_token());
    if (!self || m_closing.stop_requested())
        co_return;
    m_qualities = std::move(qualities);
    Q_EMIT qualitiesChanged();
}

QString PlayerScreenController::autoLabel() const
{
    const QString label = QString::fromLatin1(autoQuality);
    if (m_autoIndex < 0 || m_autoIndex >= m_qualities.size())
        return label;
    return label + QStringLiteral(" · ") + m_qualities.at(m_autoIndex).label();
}

void PlayerScreenController::chooseQuality(const QString &label)
{
    if (label == QLatin1String(autoQuality)) {
        const qsizetype index = AutoQuality::start(m_qualities, knownLinkRate());
        // `m_masterUrl` is filled only for a stream, so for a local film the address is empty and
        // nothing is reopened.
        const QString address = index >= 0 ? m_qualities.at(index).url() : m_masterUrl;
        if (!address.isEmpty())
            switchQuality(address, label, index);
        return;
    }
    const auto chosen = std::find_if(m_qualities.cbegin(), m_qualities.cend(),
                                     [&](const HlsQuality &q) { return q.label() == label; });
    // The index -1 fixes the quality: `checkAuto` does nothing while it is negative. A label that
    // matches no variant changes nothing.
    if (chosen != m_qualities.cend())
        switchQuality(chosen->url(), label, -1);
}

QCoro::Task<> PlayerScreenController::switchQuality(QString address, QString label,
                                                    qsizetype autoIndex)
{
    QPointer<PlayerScreenController> self(this);
    // "Auto" moving on by itself, rather than the viewer choosing.
    const bool step = autoIndex >= 0 && m_autoIndex >= 0;
    // Variants go best first, so moving from index 1 to 2 is a step down, which makes the next
    // rise wait longer.
    const bool down = step && autoIndex > m_autoIndex;
    // The player keeps its pause state across the reopening; only the position travels.
    const qint64 at = player()->position();
    ++m_ownOpenings;
    const Status opened = co_await player()->open(address, at);
    if (!self)
        co_return;
    --m_ownOpenings;
    // A failed choice by the viewer leaves the recorded address and quality as they were. A failed
    // step goes on, so that `m_streamAddress` already names the new variant when `retryStream`
    // reads it.
    if (!opened.ok() && !step) {
        showFailure(failureText, opened.failure());
        co_return;
    }
    m_streamAddress = std::move(address);
    m_autoIndex = autoIndex;
    m_steppedAt = m_services.now();
    m_steppedDown = down;
    m_currentQuality = std::move(label);
    Q_EMIT currentQualityChanged();
    // A step that finds no link is a lost stream, tried again in the new variant.
    if (!opened.ok()) {
        // `at` was read before the opening, so the retries resume where the picture stood; a loss
        // already being counted keeps its own place and date.
        if (!m_lostSince) {
            m_lostSince = m_services.now();
            m_lostAt = at;
        }
        streamLost();
    }
}

qint64 PlayerScreenController::knownLinkRate() const
{
    const qint64 steady = AutoQuality::steadyRate(m_linkReadings);
    // Fewer than two readings give 0, and then the rate shared between screens stands in.
    if (steady > 0 || !m_services.linkRate)
        return steady;
    return *m_services.linkRate;
}

void PlayerScreenController::readLink()
{
    // A second without reading says nothing of the link (the cache was full, or the film all in),
    // and the reading before it stopped partway through its second.
    constexpr qsizetype kept = 5;
    const qint64 bytesPerSecond = player()->downloadRate();
    if (bytesPerSecond > 0) {
        // The player reports bytes and variants state bits, hence the 8. Beyond five readings the
        // oldest goes, so the rate follows a link that changes.
        m_linkReadings.append(bytesPerSecond * 8);
        if (m_linkReadings.size() > kept)
            m_linkReadings.removeFirst();
    } else if (!m_linkReadings.isEmpty()) {
        // With 8, 6 and 2 Mbit/s kept, a report of 0 drops the 2, and the steady rate stays at 6.
        m_linkReadings.removeLast();
    }
    const qint64 steady = AutoQuality::steadyRate(m_linkReadings);
    // An unknown rate is not written, so the last good one remains for the next screen.
    if (steady > 0 && m_services.linkRate)
        *m_services.linkRate = steady;
}

void PlayerScreenController::checkAuto()
{
    VideoPlayer *player = this->player();
    // A variant is changed only when "Auto" chose the present one and no opening is under way. The
    // timer and the buffering signal both lead here, and without this test they could start two
    // openings at once.
    if (m_autoIndex < 0 || m_ownOpenings > 0 || m_reconnecting || player->ended())
        return;
    // The floors at 0 matter: an unknown length would make the time left negative, and 0 is how
    // `Reading` says it is unknown.
    const AutoQuality::Reading reading {
        .throughput = AutoQuality::steadyRate(m_linkReadings),
        .aheadMs = std::max<qint64>(0, player->buffered() - player->position()),
        .leftMs = std::max<qint64>(0, player->duration() - player->position()),
        .waiting = player->buffering(),
        .sinceStep = std::chrono::milliseconds(m_steppedAt.msecsTo(m_services.now())),
        .cameDown = m_steppedDown,
    };
    const qsizetype next = AutoQuality::next(m_qualities, m_autoIndex, reading);
    if (next != m_autoIndex)
        switchQuality(m_qualities.at(next).url(), QString::fromLatin1(autoQuality), next);
}

QCoro::Task<> PlayerScreenController::reportView()
{
    if (m_viewCounted)
        co_return;
    const std::optional<qint64> userId = m_services.userId();
    // Without a signed-in user nothing is sent and the view stays uncounted.
    if (!userId)
        co_return;
    QPointer<PlayerScreenController> self(this);
    const auto addView = m_services.addView;
    // The position goes out in whole seconds: 900,500 ms is sent as 900.
    co_await addView(m_source->movie().id(), *userId, player()->position() / 1000,
                     m_services.now());
    if (!self)
        co_return;
    m_viewCounted = true;
    Q_EMIT viewCountedChanged();
}

void PlayerScreenController::savePosition()
{
    // While a lost stream is tried again the player may know no position: where it stopped.
    const qint64 position = m_reconnecting ? m_lostAt : player()->position();
    // A film that never began to play would otherwise overwrite the stored position with 0.
    // `m_source` is tested because the destructor saves even when no film was given.
    if (!m_source || position <= 0)
        return;
    // By address only the position is kept. By film id the length and the date go along, which the
    // "Reprendre" row needs to judge how far the film was watched and to sort its entries.
    if (m_source->resumesByPath())
        m_services.prefs->savePlaybackPosition(m_source->address(), position);
    else
        m_services.prefs->savePlaybackPosition(m_source->movie().id(), position,
                                               player()->duration(), m_services.now());
}

void PlayerScreenController::enterPip()
{
    // `m_isInPip` turns true only after the last step, so `isChanged` is asked as well, to cover a
    // second request made during the pauses.
    if (!m_isInPip && !m_pip.isChanged())
        enterPipSteps();
}

QCoro::Task<> PlayerScreenController::enterPipSteps()
{
    QPointer<PlayerScreenController> self(this);
    m_pip.begin(m_window);
    co_await QCoro::sleepFor(pipPause);
    // The screen can close during either pause; its destructor restores a changed window, and the
    // remaining steps must not touch it after that.
    if (!self)
        co_return;
    m_pip.shrink();
    co_await QCoro::sleepFor(pipPause);
    if (!self)
        co_return;
    m_pip.moveToCorner();
    setIsInPip(true);
}

void PlayerScreenController::exitPip()
{
    m_pip.restore();
    setIsInPip(false);
}

void PlayerScreenController::setIsInPip(bool inPip)
{
    if (m_isInPip == inPip)
        return;
    m_isInPip = inPip;
    Q_EMIT isInPipChanged();
}
