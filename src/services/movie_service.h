#pragma once

#include "api_client.h"
#include "movie.h"
#include "result.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

// The catalogue requests and the recording of likes and views. Holds only the shared client.
class MovieService
{
public:
    explicit MovieService(ApiClient &client);

    // The one list call whose failure reaches the screen (the home screen's error panel).
    QCoro::Task<Result<QList<Movie>>> getAllMovies();
    // These never fail: a failure or an unexpected answer gives an empty list.
    QCoro::Task<QList<Movie>> getFreeMovies();
    QCoro::Task<QList<Movie>> getRentalMovies();
    QCoro::Task<QList<Movie>> getSubscriptionMovies();
    QCoro::Task<QList<Movie>> getRentedMoviesByUser(qint64 userId);
    // The same list, but a request that never got an answer (no network, service down), or an
    // answer that is no list of films (the service's error), is a failure instead of an empty
    // list.
    QCoro::Task<Result<QList<Movie>>> fetchRentedMovies(qint64 userId);

    // How many likes, and how many views, one film has. The getLikesData and getViewsData answers
    // hold every like and view of the catalogue: they are read off the interface thread and only
    // the count comes back. A failed request or an unreadable answer counts 0.
    QCoro::Task<qint64> countLikes(qint64 movieId);
    QCoro::Task<qint64> countViews(qint64 movieId);

    // One like (rate 5) of a film by an account; the answer is ignored, failures swallowed.
    QCoro::Task<> addLike(qint64 movieId, qint64 userId);
    // One view, with the position in whole seconds and the local time of sending.
    QCoro::Task<> addView(qint64 movieId, qint64 userId, qint64 durationSeconds,
                          const QDateTime &sentAt);

    // How each list call reads the JSON text cut out of its answer.
    // getAllMovies: an array gives its films and fails when one element is not a readable film;
    // an object whose "error" is not null fails with that member's text form; anything else
    // (including text that is not JSON) gives an empty list.
    [[nodiscard]] static Result<QList<Movie>> readAllMoviesAnswer(QByteArrayView json);
    // getFreeMovies: the films of the array under "message" of an object, else none.
    [[nodiscard]] static QList<Movie> readFreeMoviesAnswer(QByteArrayView json);
    // The other lists: the films of a bare array; none when the answer is not an array of
    // readable films (the catching calls then give an empty list).
    [[nodiscard]] static std::optional<QList<Movie>> readMovieArray(QByteArrayView json);

    [[nodiscard]] ApiClient &client() { return m_client; }

private:
    // A list endpoint's films; empty on any failure.
    QCoro::Task<QList<Movie>> fetchMoviesAsList(QString endpoint);
    // The same, with a request that got no answer, or an answer that is no list, as a failure.
    QCoro::Task<Result<QList<Movie>>> fetchMovies(QString endpoint, FormFields query);
    QCoro::Task<qint64> countStatistics(QString endpoint, qint64 movieId);

    ApiClient &m_client;
};
