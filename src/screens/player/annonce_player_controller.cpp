/*
 * Plays a trailer at the address found in the route data. QML fills that data in before
 * `componentComplete` calls `start`, which sets `m_started` and launches the `initPlayer`
 * coroutine; from then on both a second start and new route data are ignored. The title and the
 * address are read from the map on demand, not stored apart.
 */
#include "annonce_player_controller.h"

#include "app_context.h"
#include "mpv_player.h"

#include <QUrl>

namespace {

const QString failureText = QStringLiteral("Impossible de lire la bande-annonce.");

} // namespace

AnnoncePlayerController::AnnoncePlayerController(QObject *parent)
    : AnnoncePlayerController(new MpvPlayer, &AppContext::instance()->preferences(), parent)
{ }

AnnoncePlayerController::AnnoncePlayerController(VideoPlayer *player, PreferenceStore *store,
                                                 QObject *parent)
    : VideoScreenController(player, store, parent)
{ }

void AnnoncePlayerController::setRouteData(const QVariant &data)
{
    if (m_started)
        return;
    m_routeData = data;
    Q_EMIT routeDataChanged();
}

QString AnnoncePlayerController::title() const
{
    return m_routeData.toMap().value(QStringLiteral("title")).toString();
}

QString AnnoncePlayerController::url() const
{
    return m_routeData.toMap().value(QStringLiteral("url")).toString();
}

void AnnoncePlayerController::start()
{
    if (m_started)
        return;
    m_started = true;
    initPlayer();
}

QCoro::Task<> AnnoncePlayerController::initPlayer()
{
    const QString address = url();
    // Trailers come from the media store: a local or any other kind of address is not opened.
    const QString scheme = QUrl(address).scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        showFailure(failureText, Failure {QStringLiteral("adresse non valide : ") + address});
        co_return;
    }
    co_await openMedia(address, 0, failureText);
}
