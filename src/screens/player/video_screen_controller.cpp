/*
 * Ties a player's life and volume to the screen that owns it: the stored volume goes into the
 * player on construction and is written back on destruction, while opening media runs as a
 * coroutine that can outlast the screen.
 */
#include "video_screen_controller.h"

#include "preference_store.h"
#include "video_player.h"

#include <QPointer>

VideoScreenController::VideoScreenController(VideoPlayer *player, PreferenceStore *store,
                                             QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_store(store)
{
    m_player->setParent(this);
    if (m_store) {
        const auto volume = m_store->readInt(QString::fromLatin1(volumeKey));
        if (volume.ok() && volume.value())
            m_player->setVolume(static_cast<int>(*volume.value()));
    }
}

VideoScreenController::~VideoScreenController()
{
    if (m_store)
        m_store->writeInt(QString::fromLatin1(volumeKey), m_player->volume());
    // An open still waiting hears of the close from the event loop: the player goes after that.
    m_player->close();
    // Without this the QObject base destructor would delete the player at once, as a child.
    m_player->setParent(nullptr);
    m_player->deleteLater();
}

QCoro::Task<bool> VideoScreenController::openMedia(QString address, qint64 startMs,
                                                   QString failureText)
{
    // Turns null once the screen is destroyed, so the code after co_await can tell whether its
    // members still exist.
    QPointer<VideoScreenController> self(this);
    VideoPlayer *player = m_player;
    const Status opened = co_await player->open(std::move(address), startMs);
    if (!self)
        co_return false;
    if (!opened.ok()) {
        showFailure(failureText, opened.failure());
        co_return false;
    }
    co_return true;
}

void VideoScreenController::showFailure(const QString &failureText, const Failure &failure)
{
    m_errorText = failureText + QLatin1Char('\n') + failure.message;
    Q_EMIT errorTextChanged();
}
