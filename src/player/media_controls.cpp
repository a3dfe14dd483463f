/*
 * Puts one video player on D-Bus and turns the desktop's requests into player calls. The two
 * adaptors answer for the MediaControls object that owns them: reads pass through it to the player
 * and the track, while Raise and Stop leave it as signals. In the other direction, player signals
 * become property announcements, which are sent only while the controls are published. The player
 * counts in milliseconds and the bus in microseconds, so values are converted at this border. The
 * player is held weakly: once it is gone, reads give defaults and playback commands do nothing.
 */
#include "media_controls.h"

#include "video_player.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>

namespace {

constexpr qint64 usPerMs = 1000;
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

MediaControls::MediaControls(VideoPlayer *player, MediaTrack track, QDBusConnection bus,
                             QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_track(std::move(track))
    , m_bus(std::move(bus))
{
    // ExportAdaptors finds the adaptors among this object's children, which is why nothing keeps
    // this pointer; the parent deletes them.
    new MprisRootAdaptor(this);
    auto *playerAdaptor = new MprisPlayerAdaptor(this);
    const auto status = [this] {
        announce(playerInterface, {{QStringLiteral("PlaybackStatus"), playbackStatus()}});
    };
    connect(player, &VideoPlayer::playingChanged, this, status);
    connect(player, &VideoPlayer::pausedChanged, this, status);
    connect(player, &VideoPlayer::endedChanged, this, status);
    // The length is part of the metadata and is left out until it is known, so the map is sent
    // again when the duration arrives.
    connect(player, &VideoPlayer::durationChanged, this, [this] {
        announce(playerInterface, {{QStringLiteral("Metadata"), metadata()}});
    });
    connect(player, &VideoPlayer::volumeChanged, this, [this, playerAdaptor] {
        announce(playerInterface, {{QStringLiteral("Volume"), playerAdaptor->volume()}});
    });
}

MediaControls::~MediaControls()
{
    // Unregistering goes by name and path, so an unpublished instance would otherwise withdraw
    // those of another instance on the same connection.
    if (!m_published)
        return;
    m_bus.unregisterService(QString::fromLatin1(serviceName));
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

bool MediaControls::publish()
{
    if (m_published || !m_bus.isConnected())
        return m_published;
    // The object comes before the name, so that a client seeing the name appear finds the object
    // already there.
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this,
                              QDBusConnection::ExportAdaptors))
        return false;
    m_published = m_bus.registerService(QString::fromLatin1(serviceName));
    // Undone so that a later publish() can register the path again.
    if (!m_published)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    return m_published;
}

QDBusObjectPath MediaControls::trackPath() const
{
    return QDBusObjectPath(QStringLiteral("/org/zelvano/film/%1").arg(m_track.id));
}

QString MediaControls::playbackStatus() const
{
    // Tested before the pause state: a film that has ended reads as Stopped even if the player is
    // also paused.
    if (!m_player || !m_player->loaded() || m_player->ended())
        return QStringLiteral("Stopped");
    return m_player->paused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

QVariantMap MediaControls::metadata() const
{
    QVariantMap data {{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath())},
                      {QStringLiteral("xesam:title"), m_track.title}};
    if (m_player && m_player->duration() > 0)
        data.insert(QStringLiteral("mpris:length"), m_player->duration() * usPerMs);
    if (!m_track.artUrl.isEmpty())
        data.insert(QStringLiteral("mpris:artUrl"), m_track.artUrl);
    return data;
}

void MediaControls::announce(const QString &interface, const QVariantMap &changed)
{
    if (!m_published)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The last argument lists properties invalidated without a value; it is empty because the new
    // values are sent along.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MediaControls *controls)
    : QDBusAbstractAdaptor(controls)
    , m_controls(controls)
{ }

void MprisRootAdaptor::Raise()
{
    Q_EMIT m_controls->raiseRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls *controls)
    : QDBusAbstractAdaptor(controls)
    , m_controls(controls)
{ }

double MprisPlayerAdaptor::volume() const
{
    VideoPlayer *player = m_controls->player();
    return player ? double(player->volume()) / VideoPlayer::maxVolume : 0.0;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // Adding 0.5 rounds to the nearest step, as int() truncates: with a maximum of 100, 0.29 gives
    // 28.99… and would otherwise become 28.
    if (VideoPlayer *player = m_controls->player())
        player->setVolume(int(std::clamp(volume, 0.0, 1.0) * VideoPlayer::maxVolume + 0.5));
}

qlonglong MprisPlayerAdaptor::position() const
{
    VideoPlayer *player = m_controls->player();
    return player ? player->position() * usPerMs : 0;
}

void MprisPlayerAdaptor::Play()
{
    if (VideoPlayer *player = m_controls->player())
        player->setPaused(false);
}

void MprisPlayerAdaptor::Pause()
{
    if (VideoPlayer *player = m_controls->player())
        player->setPaused(true);
}

void MprisPlayerAdaptor::PlayPause()
{
    if (VideoPlayer *player = m_controls->player())
        player->togglePause();
}

void MprisPlayerAdaptor::Stop()
{
    Q_EMIT m_controls->stopRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong offsetUs)
{
    // The division drops fractions of a millisecond, so -1500 µs moves back 1 ms. Only the lower
    // bound is applied here; seekTo() applies the upper one.
    if (VideoPlayer *player = m_controls->player())
        seekTo(std::max<qint64>(0, player->position() + offsetUs / usPerMs));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs)
{
    // A position for another film, or outside this one, is ignored.
    VideoPlayer *player = m_controls->player();
    // While the duration is still 0, position 0 is the only one accepted.
    if (!player || trackId != m_controls->trackPath() || positionUs < 0
        || positionUs > player->duration() * usPerMs)
        return;
    seekTo(positionUs / usPerMs);
}

// Callers have already checked that the player exists. An unknown duration leaves the target
// uncapped; Seeked carries the target after capping, not the one requested.
void MprisPlayerAdaptor::seekTo(qint64 positionMs)
{
    VideoPlayer *player = m_controls->player();
    if (player->duration() > 0)
        positionMs = std::min(positionMs, player->duration());
    player->seek(positionMs);
    Q_EMIT Seeked(positionMs * usPerMs);
}
