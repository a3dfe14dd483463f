#pragma once

#include "home_row.h"
#include "movie_list_model.h"
#include "resume_row.h"

#include <QObject>
#include <QSize>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class AppContext;
class AsyncProvider;
class PrefsService;
class Router;

// The lists the home screen shows and the router its pages open through.
struct HomeServices
{
    AsyncProvider *allMovies = nullptr;
    AsyncProvider *streamingMovies = nullptr;
    AsyncProvider *rentalMovies = nullptr;
    AsyncProvider *freeMovies = nullptr;
    // The films' resume positions, for the row "Reprendre".
    PrefsService *prefs = nullptr;
    Router *router = nullptr;

    [[nodiscard]] static HomeServices fromContext(AppContext &context);
};

// The home screen's state and handlers: the all-films list (loading, error or data), the
// featured carousel and its automatic advance, the row "Reprendre" of the films left part-way,
// the three rows of the catalogue, refresh and navigation.
class HomeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(MovieListModel *featured READ featured CONSTANT)
    Q_PROPERTY(ResumeRow *resumeRow READ resumeRow CONSTANT)
    Q_PROPERTY(HomeRow *streamingRow READ streamingRow CONSTANT)
    Q_PROPERTY(HomeRow *rentalRow READ rentalRow CONSTANT)
    Q_PROPERTY(HomeRow *freeRow READ freeRow CONSTANT)

public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    static constexpr int featuredCount = 5;
    static constexpr std::chrono::milliseconds advanceInterval {5000};

    // The controller of the process' context, as QML makes it.
    explicit HomeController(QObject *parent = nullptr);
    HomeController(const HomeServices &services, QObject *parent);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] MovieListModel *featured() { return &m_featured; }
    [[nodiscard]] ResumeRow *resumeRow() { return &m_resumeRow; }
    [[nodiscard]] HomeRow *streamingRow() { return &m_streamingRow; }
    [[nodiscard]] HomeRow *rentalRow() { return &m_rentalRow; }
    [[nodiscard]] HomeRow *freeRow() { return &m_freeRow; }

    // Pull-to-refresh (and F5): every list of the page is fetched again; each part keeps what it
    // shows until its new list arrives.
    Q_INVOKABLE void refresh();
    // "Réessayer" of the error panel: the all-films list only.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openNotifications();
    Q_INVOKABLE void openMovie(const Movie &movie);

    // A pointer held on the carousel stops the advance; on release the next advance comes a full
    // interval later.
    Q_INVOKABLE void holdCarousel();
    Q_INVOKABLE void releaseCarousel();
    // What each tick of the advance timer does: ask the carousel for its next slide, unless a page
    // lies above the home screen inside the frame.
    void tickCarousel();
    [[nodiscard]] const QTimer &advanceTimer() const { return m_advanceTimer; }

    // The top bar's vertical offset (0 shown, -barHeight hidden) after the page scrolled by
    // `scrolled` pixels (positive downwards) to `contentY`: it leaves with the page and comes
    // back as soon as the page scrolls up, and sits in place at the top.
    Q_INVOKABLE [[nodiscard]] static qreal floatingBarOffset(qreal offset, qreal scrolled,
                                                             qreal contentY, qreal barHeight);

    // A carousel slide's poster is decoded at the slide's size times `scale`
    // (ImageDecode::scale), but never beyond 720 x 440, keeping the slide's shape.
    Q_INVOKABLE [[nodiscard]] static QSize slideDecodeSize(qreal width, qreal height, qreal scale);

Q_SIGNALS:
    void stateChanged();
    void advanceRequested();

private:
    void takeAllMovies();

    AsyncProvider &m_allMovies;
    Router &m_router;
    MovieListModel m_featured;
    ResumeRow m_resumeRow;
    HomeRow m_streamingRow;
    HomeRow m_rentalRow;
    HomeRow m_freeRow;
    QList<AsyncProvider *> m_refreshed;
    QTimer m_advanceTimer;
    State m_state = State::Loading;
    bool m_carouselHeld = false;
};
