/*
 * Runs the details page of one film: it shows the film's counts, decides whether a press on play,
 * rent or download may go ahead, and tracks the offline copy. Work leaves through the callables in
 * m_services, mostly as coroutines that are started and not awaited by the slots. Each one resumes
 * later and tests a QPointer to the controller before touching members. Play gathers facts, passes
 * them to a pure decision function, then opens the player or emits a dialog request. The download
 * state is never stored: it is computed from m_isDownloading, m_rental and the clock, so the
 * setters of those two members signal it.
 */
#include "movie_details_controller.h"

#include "app_context.h"
#include "data_size.h"
#include "playback_source.h"
#include "router.h"
#include "signal_wait.h"

#include <QPointer>
#include <QVariantMap>

namespace {

// Shared by the play decision and by showLoginRequired(), so a missing session gives the same
// dialog from every button.
const MovieDetailsController::Refusal loginRequired {
    QStringLiteral("Connexion requise"),
    QStringLiteral("Connectez-vous pour accéder à ce contenu."), QStringLiteral("Se connecter"),
    MovieDetailsController::DialogAction::SignIn};

// Whether the rented list holds the film.
bool holds(const QList<Movie> &rented, qint64 movieId)
{
    return std::any_of(rented.cbegin(), rented.cend(),
                       [movieId](const Movie &movie) { return movie.id() == movieId; });
}

// Follows a copy of the download manager to its end, handing on its progress.
QCoro::Task<Status> follow(QPointer<RentalDownload> job, std::function<void(double)> onProgress)
{
    // The job is also the context object, so the connection ends with it and the lambda never runs
    // on a deleted job.
    const QMetaObject::Connection progress
        = QObject::connect(job, &RentalDownload::progressChanged, job,
                           [job, onProgress] { onProgress(job->progress()); });
    // Reports the present fraction at once: a caller joining a copy already at 0.4 shows 0.4
    // without waiting for the next segment.
    onProgress(job->progress());
    // The status is tested again after each wake-up because a status change need not be the end.
    // The job may also be deleted during the wait, which empties the QPointer and ends the loop.
    while (job && job->running())
        co_await nextSignal(job.data(), &RentalDownload::statusChanged);
    QObject::disconnect(progress);
    if (job && job->status() == RentalDownload::State::Completed)
        co_return success();
    if (job && job->status() == RentalDownload::State::Failed)
        co_return Failure {job->error()};
    // Reached when the job vanished or stopped in a state that is neither completed nor failed.
    co_return Failure {QStringLiteral("téléchargement interrompu")};
}

} // namespace

DetailsServices DetailsServices::fromContext(AppContext &context)
{
    // The lambdas below capture these raw pointers, so the objects behind them must outlive every
    // DetailsServices built here.
    AuthNotifier *auth = context.auth();
    MovieService *movies = &context.movieService();
    SubscriptionService *subscriptions = &context.subscriptionService();
    DownloadManager *downloads = context.downloads();
    return {
        .authState = [auth] { return auth->state(); },
        .countLikes = [movies](qint64 movieId) { return movies->countLikes(movieId); },
        .countViews = [movies](qint64 movieId) { return movies->countViews(movieId); },
        .addLike
        = [movies](qint64 movieId, qint64 userId) { return movies->addLike(movieId, userId); },
        .rentedMovies = [movies](qint64 userId) { return movies->fetchRentedMovies(userId); },
        .currentPlan
        = [subscriptions](qint64 userId) { return subscriptions->getPlanByUser(userId); },
        .download =
            [downloads, auth](const Movie &movie, std::function<void(double)> onProgress) {
                // The session is read when the copy is requested, not when the services are built.
                // A session without a user id passes 0.
                return follow(downloads->start(movie, auth->state().userId().value_or(0)),
                              std::move(onProgress));
            },
        .copyRunning =
            [downloads](qint64 movieId) {
                const RentalDownload *job = downloads->job(movieId);
                return job && job->running();
            },
        .runningCopySize =
            [downloads](qint64 movieId) {
                const RentalDownload *job = downloads->job(movieId);
                return job ? job->estimatedSize() : QString();
            },
        .estimateCopy = [rentals = &context.rentals()](
                            Movie movie) { return rentals->estimateBytes(std::move(movie)); },
        .freeSpace =
            [rentals = &context.rentals()](qint64 movieId) {
                // Measured for the film's own folder, so the figure concerns the disk that would
                // receive the copy.
                return RentalDownloadService::freeBytes(rentals->movieDir(movieId));
            },
        .rentals = &context.rentals(),
        .router = context.router(),
    };
}

// Dereferences the application context, which must therefore exist before QML creates this type.
MovieDetailsController::MovieDetailsController(QObject *parent)
    : MovieDetailsController(DetailsServices::fromContext(*AppContext::instance()), parent)
{ }

MovieDetailsController::MovieDetailsController(DetailsServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Only the period is set here. setRental() starts and stops the timer, so it ticks only while
    // a copy is held.
    m_clockTick.setInterval(std::chrono::minutes(1));
    connect(&m_clockTick, &QTimer::timeout, this, &MovieDetailsController::loadRentalStatus);
}

void MovieDetailsController::setMovie(const Movie &movie)
{
    // An equal film emits nothing. A different one is only stored and signalled: the counts and
    // the copy are loaded by open(), which needs the film to be set first.
    if (m_movie == movie)
        return;
    m_movie = movie;
    Q_EMIT movieChanged();
}

QString MovieDetailsController::rentLabel() const
{
    // Rounds to the nearest whole unit, so a price of 1499.6 reads "Louer — 1500 FCFA".
    return QStringLiteral("Louer — %1 FCFA").arg(qRound64(m_movie.prix()));
}

void MovieDetailsController::open()
{
    // The coroutine is started and left to run, so the rental part below does not wait for the
    // counts.
    loadStats();
    if (m_movie.isRental()) {
        loadRentalStatus();
        // A copy started from an earlier opening of this screen runs on: show it again.
        if (m_services.copyRunning(m_movie.id()))
            followCopy();
        loadCopySize();
    }
}

QString MovieDetailsController::copySizeText(qint64 copyBytes, qint64 freeBytes)
{
    // An estimate of zero or less, or a negative free space, counts as unknown and gives an empty
    // text. A free space of exactly 0 is a real answer and is shown.
    if (copyBytes <= 0 || freeBytes < 0)
        return {};
    return QStringLiteral("Environ %1 · %2 libres")
        .arg(DataSize::text(copyBytes), DataSize::text(freeBytes));
}

QCoro::Task<> MovieDetailsController::loadCopySize()
{
    QPointer<MovieDetailsController> self(this);
    // A copy kept in the coroutine frame, so the callable outlives the controller if the screen
    // closes during the wait.
    const auto estimate = m_services.estimateCopy;
    const std::optional<qint64> bytes = co_await estimate(m_movie);
    if (!self || !bytes)
        co_return;
    // The free space is read after the estimate has arrived, so it is current when the two are
    // shown together.
    m_copySize = copySizeText(*bytes, m_services.freeSpace(m_movie.id()));
    Q_EMIT copySizeChanged();
}

MovieDetailsController::DownloadState MovieDetailsController::downloadStateFor(
    bool isDownloading, const std::optional<DownloadedRental> &rental, const QDateTime &now)
{
    if (isDownloading)
        return DownloadState::Downloading;
    if (rental && !rental->isExpired(now))
        return DownloadState::Available;
    return DownloadState::Absent;
}

QString MovieDetailsController::runningCopySize() const
{
    // Tied to this screen's own flag: a copy that the controller is not following gives an empty
    // text.
    return m_isDownloading ? m_services.runningCopySize(m_movie.id()) : QString();
}

MovieDetailsController::DownloadState MovieDetailsController::downloadState() const
{
    return downloadStateFor(m_isDownloading, m_rental, m_services.rentals->now());
}

QString MovieDetailsController::availableText() const
{
    if (downloadState() != DownloadState::Available)
        return {};
    // The state can only be Available when m_rental holds a value, which makes this dereference
    // valid.
    return DownloadedRental::availableText(m_rental->remaining(m_services.rentals->now()));
}

QCoro::Task<> MovieDetailsController::loadStats()
{
    QPointer<MovieDetailsController> self(this);
    const qint64 movieId = m_movie.id();
    // Both requests are under way before either is awaited.
    QCoro::Task<qint64> likes = m_services.countLikes(movieId);
    QCoro::Task<qint64> views = m_services.countViews(movieId);
    const qint64 likesCount = co_await std::move(likes);
    const qint64 viewsCount = co_await std::move(views);
    if (!self)
        co_return;
    // The two counts are published together, so a slow answer to one also delays the other.
    m_likesCount = likesCount;
    m_viewsCount = viewsCount;
    Q_EMIT likesCountChanged();
    Q_EMIT viewsCountChanged();
}

void MovieDetailsController::loadRentalStatus()
{
    setRental(m_services.rentals->getRental(m_movie.id()));
}

void MovieDetailsController::addLike()
{
    like();
}

QCoro::Task<> MovieDetailsController::like()
{
    // The user id is needed for the request, so a session without one is refused just like no
    // session.
    const auto userId = signedInUser();
    if (!userId) {
        showLoginRequired();
        co_return;
    }
    QPointer<MovieDetailsController> self(this);
    co_await m_services.addLike(m_movie.id(), *userId);
    if (!self)
        co_return;
    // Whatever the answer: the request swallows its failures, and nothing stops a second like.
    ++m_likesCount;
    Q_EMIT likesCountChanged();
}

std::optional<qint64> MovieDetailsController::signedInUser() const
{
    const AuthState state = m_services.authState();
    // Callers get an empty result in two cases, no connection or a connection without an id, and
    // treat both as not signed in.
    if (!state.isConnected())
        return std::nullopt;
    return state.userId();
}

void MovieDetailsController::refuse(const Refusal &refusal)
{
    Q_EMIT dialogRequested(refusal.title, refusal.message, refusal.actionLabel, refusal.action);
}

void MovieDetailsController::showLoginRequired()
{
    refuse(loginRequired);
}

void MovieDetailsController::openPlayer(const QVariant &data)
{
    m_services.router->open(QStringLiteral("/player"), data);
}

void MovieDetailsController::handlePlay()
{
    play();
}

MovieDetailsController::PlayDecision MovieDetailsController::playDecisionFor(const PlayFacts &facts)
{
    using Outcome = PlayDecision::Outcome;
    const auto refused = [](Refusal refusal) {
        return PlayDecision {.outcome = Outcome::Refused, .refusal = std::move(refusal)};
    };
    const Movie &film = facts.film;
    // The session is tested before the film, so even a free film is refused without a user id.
    if (!facts.session.isConnected() || !facts.session.userId())
        return refused(loginRequired);
    if (film.isFree())
        return {.outcome = Outcome::Stream};
    if (film.isRental()) {
        // With no answer from the service, a valid copy still plays, but no copy means the refusal
        // below. With Lacks, the film is refused even if a copy is present.
        if (facts.copyAvailable && facts.rented != Rented::Lacks)
            return {.outcome = Outcome::OfflineCopy};
        if (facts.rented == Rented::Holds)
            return {.outcome = Outcome::Stream};
        return refused({QStringLiteral("Location requise"),
                        QStringLiteral("Vous n'avez pas loué ce film.\nVeuillez procéder à la "
                                       "location pour y accéder."),
                        QStringLiteral("Louer"), DialogAction::Rent});
    }
    // A plan made only of spaces counts as no plan. From here on the film is neither free nor for
    // rent.
    if (!facts.plan || facts.plan->trimmed().isEmpty()) {
        return refused(
            {QStringLiteral("Abonnement requis"),
             film.isClassic()
                 ? QStringLiteral("Ce contenu nécessite un abonnement CLASSIQUE ou PREMIUM.")
                 : QStringLiteral("Ce contenu nécessite un abonnement PREMIUM."),
             QStringLiteral("S'abonner"), DialogAction::Subscribe});
    }
    // Upper-casing makes the test ignore case and accept longer names: "Premium mensuel" passes,
    // "Classique" does not. A film that is not PREMIUM accepts any plan that is not blank.
    if (film.isPremium() && !facts.plan->toUpper().contains(QStringLiteral("PREMIUM"))) {
        return refused({QStringLiteral("Formule insuffisante"),
                        QStringLiteral("Ce contenu nécessite un abonnement PREMIUM.\nVotre "
                                       "formule actuelle est ")
                            + *facts.plan + QLatin1Char('.'),
                        QStringLiteral("Passer au PREMIUM"), DialogAction::Subscribe});
    }
    return {.outcome = Outcome::Stream};
}

QCoro::Task<> MovieDetailsController::play()
{
    // The facts start at their most restrictive values: no answer, no copy, no plan. Whatever is
    // not asked for below therefore grants nothing.
    PlayFacts facts {.session = m_services.authState(), .film = m_movie};
    std::optional<DownloadedRental> copy;
    const auto userId = signedInUser();
    // Only what the film's rule needs is asked for.
    if (userId && !m_movie.isFree()) {
        QPointer<MovieDetailsController> self(this);
        setIsLoading(true);
        if (m_movie.isRental()) {
            const Result<QList<Movie>> rented = co_await m_services.rentedMovies(*userId);
            if (!self)
                co_return;
            facts.rented = !rented.ok()               ? Rented::NoAnswer
                : holds(rented.value(), m_movie.id()) ? Rented::Holds
                                                      : Rented::Lacks;
            // An expired copy is deleted by the lookup, which judges every copy once.
            if (facts.rented != Rented::Lacks)
                copy = m_services.rentals->availableRental(m_movie.id());
            facts.copyAvailable = copy.has_value();
        } else {
            // An empty optional passes through unchanged and leads to the subscription refusal.
            facts.plan = co_await m_services.currentPlan(*userId);
            if (!self)
                co_return;
        }
    }
    const PlayDecision decision = playDecisionFor(facts);
    switch (decision.outcome) {
    case PlayDecision::Outcome::Stream:
        openPlayer(QVariant::fromValue(m_movie));
        break;
    case PlayDecision::Outcome::OfflineCopy:
        // This outcome requires copyAvailable, which was set from copy.has_value(), so copy holds
        // a value here.
        openPlayer(QVariant::fromValue(PlaybackSource::offlineCopy(m_movie, copy->playlistPath())));
        break;
    case PlayDecision::Outcome::Refused:
        // Every refused decision is built with its refusal filled in, so the optional is never
        // empty here.
        refuse(*decision.refusal);
        break;
    }
    // Does nothing and emits nothing when no request was needed, since loading was then never
    // switched on.
    setIsLoading(false);
}

void MovieDetailsController::handleRent()
{
    // Only the session is asked for here, not the user id: the payment page does without.
    if (!m_services.authState().isConnected()) {
        showLoginRequired();
        return;
    }
    // The payment page receives a map with the kind of payment and the film, not the bare film the
    // player gets.
    const QVariantMap payment = {{QStringLiteral("type"), QStringLiteral("location")},
                                 {QStringLiteral("movie"), QVariant::fromValue(m_movie)}};
    m_services.router->open(QStringLiteral("/payment"), payment);
}

void MovieDetailsController::handleDownload()
{
    copy();
}

QCoro::Task<> MovieDetailsController::copy()
{
    const auto userId = signedInUser();
    if (!userId) {
        showLoginRequired();
        co_return;
    }
    QPointer<MovieDetailsController> self(this);
    const Result<QList<Movie>> rented = co_await m_services.rentedMovies(*userId);
    if (!self)
        co_return;
    // Stricter than play: an unanswered request refuses too, because there is no earlier copy to
    // vouch for the rental.
    if (!rented.ok() || !holds(rented.value(), m_movie.id())) {
        refuse({QStringLiteral("Location requise"),
                QStringLiteral("Vous devez louer ce film avant de pouvoir le télécharger."),
                QStringLiteral("Louer"), DialogAction::Rent});
        co_return;
    }
    co_await followCopy();
}

QCoro::Task<> MovieDetailsController::followCopy()
{
    QPointer<MovieDetailsController> self(this);
    // Set before the progress, because the reset's signal also makes the running copy's size be
    // read again, and that text is empty while the flag is off.
    setIsDownloading(true);
    setDownloadProgress(0.0);
    // The copy runs to its end even when the screen closes; only the screen's part stops.
    auto onProgress = [self](double progress) {
        if (self)
            self->setDownloadProgress(progress);
    };
    const Status outcome = co_await m_services.download(m_movie, onProgress);
    if (!self)
        co_return;
    if (outcome.ok()) {
        // The rental is loaded while the downloading flag is still on. The state thus goes from
        // Downloading straight to Available, without showing the download button in between.
        loadRentalStatus();
        Q_EMIT noticeRequested(QStringLiteral("Téléchargement terminé — disponible 3 jours"), true);
    } else {
        Q_EMIT noticeRequested(
            QStringLiteral("Échec du téléchargement : ") + outcome.failure().message, false);
    }
    setIsDownloading(false);
}

void MovieDetailsController::deleteDownload()
{
    // The stored copy goes first, then the member is cleared, which stops the minute timer and
    // turns the state to Absent.
    m_services.rentals->deleteRental(m_movie.id());
    setRental(std::nullopt);
}

void MovieDetailsController::runDialogAction(DialogAction action)
{
    switch (action) {
    case DialogAction::Rent:
        // Goes through the same handler as the rent button, so the session is checked again: one
        // that ended meanwhile leads to the sign-in dialog.
        handleRent();
        return;
    case DialogAction::Subscribe:
        m_services.router->open(QStringLiteral("/subscription"));
        return;
    case DialogAction::SignIn:
        m_services.router->open(QStringLiteral("/login"));
        return;
    }
}

void MovieDetailsController::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void MovieDetailsController::setIsDownloading(bool downloading)
{
    if (m_isDownloading == downloading)
        return;
    m_isDownloading = downloading;
    Q_EMIT isDownloadingChanged();
    Q_EMIT downloadStateChanged();
}

void MovieDetailsController::setDownloadProgress(double progress)
{
    // Signals even when the value is unchanged, since the running copy's size relies on this
    // signal and may have become known meanwhile.
    m_downloadProgress = progress;
    Q_EMIT downloadProgressChanged();
}

void MovieDetailsController::setRental(std::optional<DownloadedRental> rental)
{
    m_rental = std::move(rental);
    // Each load restarts the full minute, including the load triggered by the tick itself.
    if (m_rental)
        m_clockTick.start();
    else
        m_clockTick.stop();
    // Signals without comparing: the same copy loaded a minute later has less time left, and the
    // availability text is refreshed only by downloadStateChanged.
    Q_EMIT rentalChanged();
    Q_EMIT downloadStateChanged();
}
