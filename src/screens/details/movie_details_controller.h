#pragma once

#include "auth_notifier.h"
#include "movie.h"
#include "rental_download_service.h"
#include "result.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class AppContext;
class Router;

// What the details screen asks of the rest of the application. The screen takes them from the
// application context; tests hand in fakes.
struct DetailsServices
{
    std::function<AuthState()> authState;
    std::function<QCoro::Task<qint64>(qint64 movieId)> countLikes;
    std::function<QCoro::Task<qint64>(qint64 movieId)> countViews;
    std::function<QCoro::Task<>(qint64 movieId, qint64 userId)> addLike;
    // The user's rented films; a failure when the service could not be reached.
    std::function<QCoro::Task<Result<QList<Movie>>>(qint64 userId)> rentedMovies;
    // The user's current plan as the service names it, asked anew each time.
    std::function<QCoro::Task<std::optional<QString>>(qint64 userId)> currentPlan;
    // Makes the film's offline copy, or joins the one running, reporting the fraction done after
    // each segment.
    std::function<QCoro::Task<Status>(Movie movie, std::function<void(double)> onProgress)>
        download;
    // Whether a copy of the film runs (started from an earlier opening of the screen).
    std::function<bool(qint64 movieId)> copyRunning;
    // The running copy's size as planned ("246 Mo"), empty until its stream tells.
    std::function<QString(qint64 movieId)> runningCopySize;
    // What the film's copy would take, when its stream tells; and the room left on the disk that
    // would hold it.
    std::function<QCoro::Task<std::optional<qint64>>(Movie movie)> estimateCopy;
    std::function<qint64(qint64 movieId)> freeSpace;
    RentalDownloadService *rentals = nullptr;
    Router *router = nullptr;

    [[nodiscard]] static DetailsServices fromContext(AppContext &context);
};

// The state and the handlers of the film details screen: the film's likes and views, its
// offline copy, and the access rules that decide whether the viewer may play, rent, copy or
// delete it. A refusal is not shown here: the controller asks the screen for a dialog whose
// action leads to the remedy. Every step that follows a request first checks that the
// controller (the screen) still exists.
class MovieDetailsController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Movie movie READ movie WRITE setMovie NOTIFY movieChanged REQUIRED)
    Q_PROPERTY(QString rentLabel READ rentLabel NOTIFY movieChanged)
    Q_PROPERTY(qint64 likesCount READ likesCount NOTIFY likesCountChanged)
    Q_PROPERTY(qint64 viewsCount READ viewsCount NOTIFY viewsCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasRental READ hasRental NOTIFY rentalChanged)
    Q_PROPERTY(DownloadedRental rental READ rentalOrEmpty NOTIFY rentalChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    // While the copy is made: what it will take ("246 Mo"), read again at each progress step;
    // empty until known.
    Q_PROPERTY(QString runningCopySize READ runningCopySize NOTIFY downloadProgressChanged)
    Q_PROPERTY(DownloadState downloadState READ downloadState NOTIFY downloadStateChanged)
    Q_PROPERTY(QString availableText READ availableText NOTIFY downloadStateChanged)
    // Before a copy is made: its size and the room on the disk ("Environ 246 Mo · 12,3 Go
    // libres"); empty until both are known.
    Q_PROPERTY(QString copySize READ copySize NOTIFY copySizeChanged)

public:
    // What the offline-copy control shows.
    enum class DownloadState {
        Downloading, // the copy is being made: its progress
        Available, // a copy that has not expired: its time left and the delete button
        Absent, // the download button
    };
    Q_ENUM(DownloadState)

    // Where a refusal dialog's action leads.
    enum class DialogAction {
        Rent, // the payment page for renting the film
        Subscribe, // the subscription screen
        SignIn, // the sign-in screen
    };
    Q_ENUM(DialogAction)

    // A refusal as its dialog shows it: "Annuler" and one action button.
    struct Refusal
    {
        QString title;
        QString message;
        QString actionLabel;
        DialogAction action = DialogAction::SignIn;

        friend bool operator==(const Refusal &, const Refusal &) = default;
    };

    // The signed-in user's rented films as the service answered, for the film at hand.
    enum class Rented {
        Holds,
        Lacks,
        NoAnswer, // the service could not be reached
    };
    Q_ENUM(Rented)

    // What the play decision knows: the session and the film, then what was asked for it — the
    // rented list and whether the film's offline copy is there and valid (films for rent), or
    // the user's current plan (films of a plan).
    struct PlayFacts
    {
        AuthState session;
        Movie film;
        Rented rented = Rented::NoAnswer;
        bool copyAvailable = false;
        std::optional<QString> plan = std::nullopt;
    };

    struct PlayDecision
    {
        enum class Outcome { Stream, OfflineCopy, Refused };

        Outcome outcome = Outcome::Refused;
        // When refused.
        std::optional<Refusal> refusal = std::nullopt;
    };

    // The access rules of the play button. A signed-in user (with an id) plays free films; a
    // film for rent plays from its valid copy when the rented list holds it or could not be had
    // (the copy was only made for a rented film and lasts 72 hours), else streams when the list
    // holds it; any other film needs a plan, PREMIUM for a PREMIUM film.
    [[nodiscard]] static PlayDecision playDecisionFor(const PlayFacts &facts);

    explicit MovieDetailsController(QObject *parent = nullptr);
    MovieDetailsController(DetailsServices services, QObject *parent = nullptr);

    [[nodiscard]] const Movie &movie() const { return m_movie; }
    void setMovie(const Movie &movie);
    // "Louer — 1500 FCFA": the price in whole FCFA.
    [[nodiscard]] QString rentLabel() const;
    [[nodiscard]] qint64 likesCount() const { return m_likesCount; }
    [[nodiscard]] qint64 viewsCount() const { return m_viewsCount; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<DownloadedRental> &rental() const { return m_rental; }
    [[nodiscard]] bool hasRental() const { return m_rental.has_value(); }
    [[nodiscard]] DownloadedRental rentalOrEmpty() const
    {
        return m_rental.value_or(DownloadedRental());
    }
    [[nodiscard]] bool isDownloading() const { return m_isDownloading; }
    [[nodiscard]] double downloadProgress() const { return m_downloadProgress; }
    [[nodiscard]] QString runningCopySize() const;
    [[nodiscard]] DownloadState downloadState() const;
    // "Disponible hors-ligne — expire dans 2 j 23 h" while the copy is available, else empty.
    [[nodiscard]] QString availableText() const;
    [[nodiscard]] const QString &copySize() const { return m_copySize; }
    [[nodiscard]] static QString copySizeText(qint64 copyBytes, qint64 freeBytes);

    // The control's state, tested in this order: a copy in the making, a copy not expired yet
    // (expiry is only strictly after expiresAt), none.
    [[nodiscard]] static DownloadState
    downloadStateFor(bool isDownloading, const std::optional<DownloadedRental> &rental,
                     const QDateTime &now);

    // Loads the counts and, for a rental film, its offline copy; the screen does it when it opens.
    void open();

    Q_INVOKABLE void addLike();
    Q_INVOKABLE void handlePlay();
    Q_INVOKABLE void handleRent();
    Q_INVOKABLE void handleDownload();
    // After the viewer confirmed the deletion.
    Q_INVOKABLE void deleteDownload();
    // The action of a refusal dialog, chosen by the viewer.
    Q_INVOKABLE void runDialogAction(DialogAction action);

    void classBegin() override { }
    void componentComplete() override { open(); }

Q_SIGNALS:
    void movieChanged();
    void likesCountChanged();
    void viewsCountChanged();
    void isLoadingChanged();
    void rentalChanged();
    void isDownloadingChanged();
    void downloadProgressChanged();
    void downloadStateChanged();
    void copySizeChanged();
    // A refusal to show in a dialog with "Annuler" and one action button.
    void dialogRequested(const QString &title, const QString &message, const QString &actionLabel,
                         MovieDetailsController::DialogAction action);
    // A short message at the bottom of the window, on success green or alert red.
    void noticeRequested(const QString &text, bool success);

private:
    QCoro::Task<> loadStats();
    QCoro::Task<> loadCopySize();
    void loadRentalStatus();
    QCoro::Task<> like();
    QCoro::Task<> play();
    QCoro::Task<> copy();
    QCoro::Task<> followCopy();
    [[nodiscard]] std::optional<qint64> signedInUser() const;
    void showLoginRequired();
    void refuse(const Refusal &refusal);
    void openPlayer(const QVariant &data);
    void setIsLoading(bool loading);
    void setIsDownloading(bool downloading);
    void setDownloadProgress(double progress);
    void setRental(std::optional<DownloadedRental> rental);

    DetailsServices m_services;
    Movie m_movie;
    qint64 m_likesCount = 0;
    qint64 m_viewsCount = 0;
    bool m_isLoading = false;
    std::optional<DownloadedRental> m_rental;
    bool m_isDownloading = false;
    QString m_copySize;
    double m_downloadProgress = 0.0;
    // The time left counts down while the screen stays open, and the copy is looked at again: it
    // expires under it, and a clock wound back takes it away.
    QTimer m_clockTick;
};
