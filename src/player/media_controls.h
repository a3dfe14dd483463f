#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class VideoPlayer;

// What the desktop shows of the film playing.
struct MediaTrack
{
    qint64 id = 0;
    QString title;
    QString artUrl; // the poster's web address; empty when there is none
};

// The desktop's media controls and media keys for one player, over MPRIS 2 on the session bus:
// the name `org.mpris.MediaPlayer2.zelvano` is taken when the controls are published and given up
// when they go (the player closes). The desktop reads the film's title, poster and length, the
// position and the playback status, and sends Play, Pause, PlayPause, Stop, Seek, SetPosition and
// Raise; Stop and Raise are left to the screen.
class MediaControls : public QObject
{
    Q_OBJECT

public:
    static constexpr auto serviceName = "org.mpris.MediaPlayer2.zelvano";
    static constexpr auto objectPath = "/org/mpris/MediaPlayer2";

    MediaControls(VideoPlayer *player, MediaTrack track,
                  QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~MediaControls() override;

    // Takes the name on the bus; false without a session bus or when the name is taken.
    bool publish();

    [[nodiscard]] VideoPlayer *player() const { return m_player; }
    [[nodiscard]] QDBusObjectPath trackPath() const;
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;

Q_SIGNALS:
    void raiseRequested();
    void stopRequested();

private:
    // Tells the desktop that properties of an interface changed (the bus's PropertiesChanged).
    void announce(const QString &interface, const QVariantMap &changed);

    QPointer<VideoPlayer> m_player;
    MediaTrack m_track;
    QDBusConnection m_bus;
    bool m_published = false;
};

// org.mpris.MediaPlayer2: who plays, and Raise.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MediaControls *controls);

    [[nodiscard]] bool canQuit() const { return false; }
    [[nodiscard]] bool canRaise() const { return true; }
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const { return QStringLiteral("ZELVANO"); }
    [[nodiscard]] QString desktopEntry() const { return QStringLiteral("zelvano"); }
    [[nodiscard]] QStringList supportedUriSchemes() const { return {}; }
    [[nodiscard]] QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    // The application is not closed from the desktop's controls (CanQuit is false).
    void Quit() { }

private:
    MediaControls *m_controls;
};

// org.mpris.MediaPlayer2.Player: the film, its position and the playback commands.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canControl)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MediaControls *controls);

    [[nodiscard]] QString playbackStatus() const { return m_controls->playbackStatus(); }
    [[nodiscard]] double rate() const { return 1.0; }
    void setRate(double) { }
    [[nodiscard]] QVariantMap metadata() const { return m_controls->metadata(); }
    [[nodiscard]] double volume() const;
    void setVolume(double volume);
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] bool no() const { return false; }
    [[nodiscard]] bool canControl() const { return true; }

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    // One film at a time: there is nothing before or after it, and no address to open.
    void Next() { }
    void Previous() { }
    void OpenUri(const QString &) { }

Q_SIGNALS:
    void Seeked(qlonglong positionUs);

private:
    void seekTo(qint64 positionMs);

    MediaControls *m_controls;
};
