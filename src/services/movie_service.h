#pragma once

#include "api_client.h"
#include "movie.h"
#include "result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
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

    // One like (rate 5) of a film by an account; the answer is ignored, failures swallowed.
    QCoro::Task<> addLike(qint64 movieId, qint64 userId);
    // One view, with the position in whole seconds and the local time of sending.
    QCoro::Task<> addView(qint64 movieId, qint64 userId, qint64 durationSeconds,
                          const QDateTime &sentAt);

    // Every element decoded, or nullopt when one element is not an object or not a readable film.
    [[nodiscard]] static std::optional<QList<Movie>> decodeMovies(const QJsonArray &array);

    [[nodiscard]] ApiClient &client() { return m_client; }

private:
    QCoro::Task<QList<Movie>> fetchMoviesAsList(QString endpoint, FormFields query);

    ApiClient &m_client;
};
