#include "mpv_player.h"

#include "mpv_library.h"
#include "mpv_properties.h"
#include "signal_wait.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <utility>
#include <vector>

namespace {

enum PropertyId : quint64 {
    TimePos = 1,
    Duration,
    CacheTime,
    CacheSpeed,
    Pause,
    EofReached,
    PausedForCache,
    Volume,
    Mute,
};

struct Observed
{
    PropertyId id;
    const char *name;
    mpv_format format;
};

constexpr Observed observed[] = {
    {TimePos, MpvProperty::timePos, MPV_FORMAT_DOUBLE},
    {Duration, MpvProperty::duration, MPV_FORMAT_DOUBLE},
    {CacheTime, MpvProperty::cacheTime, MPV_FORMAT_DOUBLE},
    {CacheSpeed, MpvProperty::cacheSpeed, MPV_FORMAT_DOUBLE},
    {Pause, MpvProperty::pause, MPV_FORMAT_FLAG},
    {EofReached, MpvProperty::eofReached, MPV_FORMAT_FLAG},
    {PausedForCache, MpvProperty::pausedForCache, MPV_FORMAT_FLAG},
    {Volume, MpvProperty::volume, MPV_FORMAT_DOUBLE},
    {Mute, MpvProperty::mute, MPV_FORMAT_FLAG},
};

// Replies to opens carry their generation; other commands carry 0 and are not waited for.
constexpr quint64 noReply = 0;

constexpr std::chrono::seconds renderWait {3};

// The longest time the player takes from the core: about 292 years in milliseconds would
// overflow; a film is shorter than a year.
constexpr double maxSeconds = 365.0 * 24 * 3600;
// A petabyte a second: more than any link, and far within what a rate can hold.
constexpr double maxBytesPerSecond = 1e15;

} // namespace

std::span<const MpvPlayer::Setting> MpvPlayer::settings()
{
    static const Setting all[] = {
        {MpvOption::config, "no"},
        {MpvOption::loadScripts, "no"},
        {MpvOption::ytdl, "no"},
        {MpvOption::inputDefaultBindings, "no"},
        {MpvOption::inputVoKeyboard, "no"},
        {MpvOption::osc, "no"},
        {MpvOption::vo, "libmpv"},
        {MpvOption::keepOpen, "yes"},
        {MpvOption::audioClientName, "ZELVANO"},
    };
    return all;
}

std::shared_ptr<mpv_handle> MpvPlayer::createHandle(std::span<const Setting> settings)
{
    // libmpv refuses to start under a numeric locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    const MpvLibrary *mpv = MpvLibrary::get();
    mpv_handle *handle = mpv ? mpv->create() : nullptr;
    if (!handle)
        return {};
    // A setting the core refuses would leave it playing as it sees fit: no playing at all.
    const bool accepted
        = std::all_of(settings.begin(), settings.end(), [mpv, handle](const auto &s) {
              return mpv->setOptionString(handle, s.first, s.second) >= 0;
          });
    if (!accepted || mpv->initialize(handle) < 0) {
        mpv->terminateDestroy(handle);
        return {};
    }
    return {handle, mpv->terminateDestroy};
}

qint64 MpvPlayer::toMs(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<qint64>(std::floor(std::clamp(seconds, -maxSeconds, maxSeconds) * 1000.0));
}

QByteArray MpvPlayer::demuxerOptions(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return "protocol_whitelist=[http,https,tls,tcp,crypto]";
    // A path, or a file: address: the copy's own files, which may be encrypted. Their names are
    // the copy's own (a key is "key_000.key"), which FFmpeg's list of media extensions for local
    // playlists would refuse: nothing but the folder's files can be opened anyway.
    if (scheme.isEmpty() || scheme == QLatin1String("file"))
        return "protocol_whitelist=[file,crypto],allowed_extensions=ALL";
    return {};
}

MpvPlayer::MpvPlayer(QObject *parent)
    : VideoPlayer(parent)
    , m_mpv(MpvLibrary::get())
    , m_handle(createHandle(settings()))
{
    if (!m_handle)
        return;
    for (const Observed &property : observed)
        m_mpv->observeProperty(m_handle.get(), property.id, property.name, property.format);
    m_mpv->requestLogMessages(m_handle.get(), "error");
    m_mpv->setWakeupCallback(
        m_handle.get(), [](void *self) { static_cast<MpvPlayer *>(self)->scheduleEvents(); }, this);
}

MpvPlayer::~MpvPlayer()
{
    close();
}

void MpvPlayer::close()
{
    if (m_closing)
        return;
    if (m_handle) {
        // After this returns the core calls nothing of ours; it stops playing at once, and the
        // last owner of the handle (this object or the video renderer) destroys it.
        m_mpv->setWakeupCallback(m_handle.get(), nullptr, nullptr);
        command({"stop"});
    }
    // Whoever still waits for an open learns that it will not happen.
    m_closing = true;
    Q_EMIT renderReadyChanged();
    if (m_lastSettled < m_lastOpen)
        settle(m_lastOpen, false, QStringLiteral("le lecteur a été fermé"));
}

void MpvPlayer::scheduleEvents()
{
    // Runs on a libmpv thread: only queue the work, once per burst of events.
    if (!m_eventsScheduled.exchange(true))
        QMetaObject::invokeMethod(this, &MpvPlayer::processEvents, Qt::QueuedConnection);
}

void MpvPlayer::processEvents()
{
    m_eventsScheduled = false;
    while (m_handle) {
        const mpv_event *event = m_mpv->waitEvent(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    // The core hands out its log lines after its events, so a failure waits for the end of the
    // batch to be told with the line that explains it.
    if (m_failedOpen != 0) {
        const QString description = m_lastError.isEmpty()
            ? m_failureReason
            : m_failureReason + QStringLiteral(" (") + m_lastError + QLatin1Char(')');
        settle(std::exchange(m_failedOpen, 0), false, description);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, *static_cast<mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == noReply)
            break;
        if (event.error < 0)
            settle(event.reply_userdata, false, QString::fromUtf8(m_mpv->errorString(event.error)));
        else
            m_lastAccepted = std::max<quint64>(m_lastAccepted, event.reply_userdata);
        break;
    case MPV_EVENT_START_FILE:
        // The core replaces a file it has not started yet by the next one, so the file that
        // starts belongs to the newest open it accepted.
        m_loading = m_lastAccepted;
        m_lastError.clear();
        m_speedReadings = 0;
        updateLoaded(false);
        updateEnded(false);
        break;
    case MPV_EVENT_FILE_LOADED:
        updateLoaded(true);
        if (m_loading != 0)
            settle(std::exchange(m_loading, 0), true, {});
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        updateLoaded(false);
        if (end->reason == MPV_END_FILE_REASON_ERROR && m_loading != 0) {
            m_failedOpen = std::exchange(m_loading, 0);
            m_failureReason = QString::fromUtf8(m_mpv->errorString(end->error));
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<mpv_event_log_message *>(event.data);
        m_lastError = QString::fromUtf8(message->text).trimmed();
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::handleProperty(quint64 id, const mpv_event_property &property)
{
    const bool known = property.format != MPV_FORMAT_NONE && property.data;
    const double number = known && property.format == MPV_FORMAT_DOUBLE
        ? *static_cast<double *>(property.data)
        : 0.0;
    const bool flag
        = known && property.format == MPV_FORMAT_FLAG && *static_cast<int *>(property.data) != 0;
    switch (static_cast<PropertyId>(id)) {
    case TimePos:
        // While a file opens the core knows no position: the last one still holds.
        if (known)
            updatePosition(std::max<qint64>(0, toMs(number)));
        break;
    case Duration:
        updateDuration(toMs(number));
        break;
    case CacheTime:
        updateBuffered(toMs(number));
        break;
    case CacheSpeed:
        // A new file's first reading divides its first bytes by the whole time since the core
        // started, not by a second: it says nothing of the link.
        if (number > 0 && m_speedReadings++ == 0)
            break;
        updateDownloadRate(
            std::isfinite(number) ? qint64(std::clamp(number, 0.0, maxBytesPerSecond)) : 0);
        break;
    case Pause:
        updatePaused(flag);
        break;
    case EofReached:
        updateEnded(flag);
        break;
    case PausedForCache:
        updateBuffering(flag);
        break;
    case Volume:
        if (known)
            updateVolume(static_cast<int>(std::lround(number)));
        break;
    case Mute:
        updateMuted(flag);
        break;
    }
}

void MpvPlayer::command(std::initializer_list<const char *> args, quint64 replyId)
{
    if (!m_handle)
        return;
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    m_mpv->commandAsync(m_handle.get(), replyId, argv.data());
}

void MpvPlayer::loadFile(const QByteArray &url, const QList<Setting> &options, quint64 replyId)
{
    if (!m_handle)
        return;
    const auto text = [](const char *value) {
        mpv_node node {};
        node.format = MPV_FORMAT_STRING;
        node.u.string = const_cast<char *>(value);
        return node;
    };
    std::vector<mpv_node> optionValues;
    std::vector<char *> optionKeys;
    for (const auto &[key, value] : options) {
        optionKeys.push_back(const_cast<char *>(key));
        optionValues.push_back(text(value));
    }
    mpv_node_list optionList {static_cast<int>(optionValues.size()), optionValues.data(),
                              optionKeys.data()};
    mpv_node optionMap {};
    optionMap.format = MPV_FORMAT_NODE_MAP;
    optionMap.u.list = &optionList;

    std::array<mpv_node, 4> values
        = {text("loadfile"), text(url.constData()), text("replace"), optionMap};
    std::array<char *, 4> keys = {const_cast<char *>("name"), const_cast<char *>("url"),
                                  const_cast<char *>("flags"), const_cast<char *>("options")};
    mpv_node_list arguments {static_cast<int>(values.size()), values.data(), keys.data()};
    mpv_node command {};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &arguments;
    // The core copies the command before this returns.
    m_mpv->commandNodeAsync(m_handle.get(), replyId, &command);
}

void MpvPlayer::settle(quint64 generation, bool ok, const QString &error)
{
    m_lastSettled = std::max(m_lastSettled, generation);
    Q_EMIT openSettled(generation, ok, error);
}

QCoro::Task<Status> MpvPlayer::open(QString address, qint64 startMs)
{
    if (!m_handle)
        co_return Failure {QStringLiteral("le lecteur vidéo n'a pas pu démarrer")};
    const quint64 generation = ++m_lastOpen;
    QPointer<MpvPlayer> self(this);
    if (!m_renderReady)
        co_await nextSignal(this, &MpvPlayer::renderReadyChanged, renderWait);
    if (!self || m_closing)
        co_return Failure {QStringLiteral("le lecteur a été fermé")};
    // FFmpeg opens nothing but the protocols the address allows: a remote playlist cannot lead to
    // a local file, nor a copy to the network.
    const QByteArray lavf = demuxerOptions(address);
    if (lavf.isEmpty())
        co_return Failure {QStringLiteral("adresse refusée : ") + address};
    QList<Setting> options {{"demuxer-lavf-o", lavf.constData()}};
    // The start position travels with the file, so the film opens where it resumes instead of
    // loading its beginning first. Only a real one: any start makes the core seek before it
    // plays, and FFmpeg 5.1 cannot seek in an fMP4 stream (it does not fetch the init section
    // again), which then shows nothing and runs to its end.
    const QByteArray start = QByteArray::number(startMs / 1000.0, 'f', 3);
    if (startMs > 0)
        options.append(Setting {"start", start.constData()});
    loadFile(address.toUtf8(), options, generation);
    updatePosition(std::max<qint64>(0, startMs));

    while (self) {
        const auto settled = co_await nextSignal(this, &MpvPlayer::openSettled);
        if (!settled)
            break;
        const auto &[settledGeneration, ok, error] = *settled;
        if (settledGeneration < generation)
            continue;
        if (settledGeneration > generation || ok)
            co_return success();
        co_return Failure {error};
    }
    co_return Failure {QStringLiteral("le lecteur a été fermé")};
}

void MpvPlayer::setRenderReady(bool ready)
{
    if (m_renderReady == ready)
        return;
    m_renderReady = ready;
    Q_EMIT renderReadyChanged();
}

void MpvPlayer::seek(qint64 positionMs)
{
    const QByteArray seconds = QByteArray::number(std::max<qint64>(0, positionMs) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute"});
    updatePosition(std::max<qint64>(0, positionMs));
}

void MpvPlayer::setPaused(bool paused)
{
    if (!m_handle)
        return;
    int flag = paused ? 1 : 0;
    m_mpv->setPropertyAsync(m_handle.get(), noReply, MpvProperty::pause, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::setVolume(int volume)
{
    if (!m_handle)
        return;
    double value = std::clamp(volume, 0, maxVolume);
    m_mpv->setPropertyAsync(m_handle.get(), noReply, MpvProperty::volume, MPV_FORMAT_DOUBLE,
                            &value);
}

void MpvPlayer::setMuted(bool muted)
{
    if (!m_handle)
        return;
    int flag = muted ? 1 : 0;
    m_mpv->setPropertyAsync(m_handle.get(), noReply, MpvProperty::mute, MPV_FORMAT_FLAG, &flag);
}
