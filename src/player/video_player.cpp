/*
 * Turns what a concrete player reports into change signals, and relative commands into absolute
 * ones. The update methods each pass one field and its signal to assign, which stays silent when
 * the value is unchanged. seekBy and changeVolume start from the last reported values and call the
 * virtual seek and setVolume; the fields themselves move only when the player reports back.
 */
#include "video_player.h"

#include <algorithm>

template<typename T> void VideoPlayer::assign(T &member, T value, void (VideoPlayer::*changed)())
{
    if (member == value)
        return;
    // playing() is derived from three fields, so it is read before the write and compared
    // afterwards: unpausing a loaded, unfinished video emits pausedChanged, then playingChanged.
    const bool wasPlaying = playing();
    member = value;
    Q_EMIT(this->*changed)();
    if (playing() != wasPlaying)
        Q_EMIT playingChanged();
}

void VideoPlayer::seekBy(qint64 deltaMs)
{
    qint64 target = std::max<qint64>(0, m_position + deltaMs);
    // While the duration is 0 there is no upper bound, or every seek would land on 0. At 5000 of
    // 8000, +10000 gives 8000 and -10000 gives 0.
    if (m_duration > 0)
        target = std::min(target, m_duration);
    seek(target);
}

void VideoPlayer::changeVolume(int delta)
{
    setVolume(std::clamp(m_volume + delta, 0, maxVolume));
}

QString VideoPlayer::formatTime(qint64 ms)
{
    // 3723000 ms is 3723 s, shown as "1:02:03"; 59999 ms is cut down to "00:59", and a negative
    // time shows "00:00".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
    if (seconds < 3600)
        return minutesAndSeconds;
    return QString::number(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

void VideoPlayer::updatePosition(qint64 ms)
{
    assign(m_position, ms, &VideoPlayer::positionChanged);
}

void VideoPlayer::updateDuration(qint64 ms)
{
    assign(m_duration, ms, &VideoPlayer::durationChanged);
}

void VideoPlayer::updateBuffered(qint64 ms)
{
    assign(m_buffered, ms, &VideoPlayer::bufferedChanged);
}

void VideoPlayer::updateDownloadRate(qint64 bytesPerSecond)
{
    assign(m_downloadRate, bytesPerSecond, &VideoPlayer::downloadRateChanged);
}

void VideoPlayer::updateLoaded(bool loaded)
{
    assign(m_loaded, loaded, &VideoPlayer::loadedChanged);
}

void VideoPlayer::updatePaused(bool paused)
{
    assign(m_paused, paused, &VideoPlayer::pausedChanged);
}

void VideoPlayer::updateEnded(bool ended)
{
    assign(m_ended, ended, &VideoPlayer::endedChanged);
}

void VideoPlayer::updateBuffering(bool buffering)
{
    assign(m_buffering, buffering, &VideoPlayer::bufferingChanged);
}

void VideoPlayer::updateVolume(int volume)
{
    assign(m_volume, volume, &VideoPlayer::volumeChanged);
}

void VideoPlayer::updateMuted(bool muted)
{
    assign(m_muted, muted, &VideoPlayer::mutedChanged);
}
