#pragma once

#include "video_player.h"

#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>
#include <span>
#include <utility>

struct MpvLibrary;
struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

// A player over one libmpv core. Every call from here is asynchronous: commands and property
// writes are queued to the core, and the core's answers and property changes come back as events
// drained on this object's thread. The video item's renderer shares the handle so that the core
// outlives the render context.
class MpvPlayer : public VideoPlayer
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players are made by the player screens")

public:
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    QCoro::Task<Status> open(QString address, qint64 startMs) override;
    void seek(qint64 positionMs) override;
    void setPaused(bool paused) override;
    void setVolume(int volume) override;
    void setMuted(bool muted) override;
    void close() override;

    [[nodiscard]] std::shared_ptr<mpv_handle> handle() const { return m_handle; }

    using Setting = std::pair<const char *, const char *>;
    // What every core is set up with before it plays: nothing from disk or from a script.
    [[nodiscard]] static std::span<const Setting> settings();
    // A core set up with `settings`, or none when the core refuses any of them.
    [[nodiscard]] static std::shared_ptr<mpv_handle>
    createHandle(std::span<const Setting> settings);
    // A time from the core, in seconds, as whole milliseconds: 0 for what is not a finite
    // number, and kept within what the position and length of a film can hold.
    [[nodiscard]] static qint64 toMs(double seconds);
    // FFmpeg's options for an address: the network's protocols only for a stream, local files
    // only for anything else (an offline copy); empty for an address of another scheme.
    [[nodiscard]] static QByteArray demuxerOptions(const QString &address);

    // libmpv can show video only once a render context exists when a file starts: the video item
    // says when it has made one, and opens wait for that (for a few seconds at most, so that a
    // player nobody shows still plays).
    void setRenderReady(bool ready);
    [[nodiscard]] bool renderReady() const { return m_renderReady; }

Q_SIGNALS:
    // The open numbered `generation` (and every older one still waiting) is settled.
    void openSettled(quint64 generation, bool ok, const QString &error);
    void renderReadyChanged();

private:
    void scheduleEvents();
    void processEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(quint64 id, const mpv_event_property &property);
    void command(std::initializer_list<const char *> args, quint64 replyId = 0);
    // "loadfile" with named arguments, which every libmpv since 0.35 reads the same way.
    void loadFile(const QByteArray &url, const QList<Setting> &options, quint64 replyId);
    void settle(quint64 generation, bool ok, const QString &error);

    // Set whenever the handle is: libmpv opened, which made it.
    const MpvLibrary *m_mpv;
    std::shared_ptr<mpv_handle> m_handle;
    std::atomic_bool m_eventsScheduled = false;
    bool m_renderReady = false;
    bool m_closing = false;
    quint64 m_lastOpen = 0; // the newest open asked for
    quint64 m_lastAccepted = 0; // the newest open the core accepted
    quint64 m_loading = 0; // the open whose file the core is loading, 0 when none
    quint64 m_lastSettled = 0; // the newest open that has completed
    quint64 m_failedOpen = 0; // the open whose file failed in the batch of events being read
    QString m_failureReason;
    QString m_lastError; // the core's last error message while loading
    int m_speedReadings = 0; // the download rates the core gave for the file playing
};
