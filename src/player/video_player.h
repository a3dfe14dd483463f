#pragma once

#include "result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the screens and the overlay controls see of a player: its state as properties that the
// player keeps up to date, and its commands. None of the getters asks the player anything: they
// read values the player delivered earlier, so QML never waits on the video library.
class VideoPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players are made by the player screens")
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 buffered READ buffered NOTIFY bufferedChanged)
    Q_PROPERTY(qint64 downloadRate READ downloadRate NOTIFY downloadRateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool ended READ ended NOTIFY endedChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)

public:
    static constexpr int maxVolume = 100;

    using QObject::QObject;

    // Opens an address (a web address or an absolute local path) and starts playing at once,
    // from `startMs` when it is greater than 0. Completes when the media is open or has failed to
    // open; an open replaced by a newer one completes when the newer one does.
    virtual QCoro::Task<Status> open(QString address, qint64 startMs) = 0;
    // Stops for good; an open still waiting ends with a failure. Awaited signals arrive through
    // the event loop, so the player must live on until that has run (see its screen).
    virtual void close() { }

    Q_INVOKABLE virtual void seek(qint64 positionMs) = 0;
    Q_INVOKABLE virtual void setPaused(bool paused) = 0;
    Q_INVOKABLE virtual void setVolume(int volume) = 0;
    Q_INVOKABLE virtual void setMuted(bool muted) = 0;

    Q_INVOKABLE void togglePause() { setPaused(!m_paused); }
    Q_INVOKABLE void seekBy(qint64 deltaMs);
    Q_INVOKABLE void changeVolume(int delta);
    Q_INVOKABLE void toggleMute() { setMuted(!m_muted); }

    // "1:02:03" past an hour, "02:03" below.
    Q_INVOKABLE [[nodiscard]] static QString formatTime(qint64 ms);

    // Milliseconds from the start; the last known value while the player cannot tell.
    [[nodiscard]] qint64 position() const { return m_position; }
    [[nodiscard]] qint64 duration() const { return m_duration; }
    // How far the media is loaded ahead, as a position in milliseconds.
    [[nodiscard]] qint64 buffered() const { return m_buffered; }
    // Bytes a second the media arrived at over the last second or so while the player read
    // ahead; 0 while it reads nothing.
    [[nodiscard]] qint64 downloadRate() const { return m_downloadRate; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] bool ended() const { return m_ended; }
    // Loaded, neither paused nor at its end: the picture is moving.
    [[nodiscard]] bool playing() const { return m_loaded && !m_paused && !m_ended; }
    [[nodiscard]] bool buffering() const { return m_buffering; }
    [[nodiscard]] int volume() const { return m_volume; }
    [[nodiscard]] bool muted() const { return m_muted; }

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void bufferedChanged();
    void downloadRateChanged();
    void loadedChanged();
    void pausedChanged();
    void endedChanged();
    void playingChanged();
    void bufferingChanged();
    void volumeChanged();
    void mutedChanged();

protected:
    // Called by the concrete player as the video library reports changes.
    void updatePosition(qint64 ms);
    void updateDuration(qint64 ms);
    void updateBuffered(qint64 ms);
    void updateDownloadRate(qint64 bytesPerSecond);
    void updateLoaded(bool loaded);
    void updatePaused(bool paused);
    void updateEnded(bool ended);
    void updateBuffering(bool buffering);
    void updateVolume(int volume);
    void updateMuted(bool muted);

private:
    template<typename T> void assign(T &member, T value, void (VideoPlayer::*changed)());

    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_buffered = 0;
    qint64 m_downloadRate = 0;
    bool m_loaded = false;
    bool m_paused = false;
    bool m_ended = false;
    bool m_buffering = false;
    int m_volume = maxVolume;
    bool m_muted = false;
};
