#include "movie_service.h"

#include "json_read.h"
#include "movie_statistics.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

MovieService::MovieService(ApiClient &client)
    : m_client(client)
{ }

std::optional<QList<Movie>> MovieService::decodeMovies(const QJsonArray &array)
{
    QList<Movie> movies;
    movies.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        auto movie = Movie::fromJson(element.toObject());
        if (!movie)
            return std::nullopt;
        movies.append(std::move(*movie));
    }
    return movies;
}

QCoro::Task<Result<QList<Movie>>> MovieService::getAllMovies()
{
    const auto answer = co_await m_client.get(QStringLiteral("getAllMovies"));
    if (!answer.ok())
        co_return answer.failure();
    const QJsonValue &body = answer.value();
    if (body.isArray()) {
        auto movies = decodeMovies(body.toArray());
        if (!movies)
            co_return Failure {QStringLiteral("Réponse illisible du catalogue")};
        co_return *std::move(movies);
    }
    if (body.isObject()) {
        const QJsonValue error = body.toObject().value(QLatin1String("error"));
        if (!error.isNull() && !error.isUndefined())
            co_return Failure {JsonRead::textForm(error)};
    }
    co_return QList<Movie>();
}

QCoro::Task<QList<Movie>> MovieService::getFreeMovies()
{
    const auto answer = co_await m_client.get(QStringLiteral("getFreeMovies"));
    if (!answer.ok() || !answer.value().isObject())
        co_return QList<Movie>();
    const QJsonValue message = answer.value().toObject().value(QLatin1String("message"));
    if (!message.isArray())
        co_return QList<Movie>();
    co_return decodeMovies(message.toArray()).value_or(QList<Movie>());
}

QCoro::Task<QList<Movie>> MovieService::getRentalMovies()
{
    co_return co_await fetchMoviesAsList(QStringLiteral("getMoviesForRental"), {});
}

QCoro::Task<QList<Movie>> MovieService::getSubscriptionMovies()
{
    co_return co_await fetchMoviesAsList(QStringLiteral("getMoviesForSubscription"), {});
}

QCoro::Task<QList<Movie>> MovieService::getRentedMoviesByUser(qint64 userId)
{
    FormFields query = {{QStringLiteral("id"), QString::number(userId)}};
    co_return co_await fetchMoviesAsList(QStringLiteral("getRentedMoviesByUser"), std::move(query));
}

QCoro::Task<QList<Movie>> MovieService::fetchMoviesAsList(QString endpoint, FormFields query)
{
    const auto answer = co_await m_client.get(endpoint, query);
    if (!answer.ok() || !answer.value().isArray())
        co_return QList<Movie>();
    co_return decodeMovies(answer.value().toArray()).value_or(QList<Movie>());
}

QCoro::Task<qint64> MovieService::countLikes(qint64 movieId)
{
    co_return co_await countStatistics(QStringLiteral("getLikesData"), movieId);
}

QCoro::Task<qint64> MovieService::countViews(qint64 movieId)
{
    co_return co_await countStatistics(QStringLiteral("getViewsData"), movieId);
}

QCoro::Task<qint64> MovieService::countStatistics(QString endpoint, qint64 movieId)
{
    const auto answer = co_await m_client.getJsonText(endpoint);
    if (!answer.ok())
        co_return 0;
    // The text is shared with the worker, not copied. The future is made outside the co_await
    // expression: GCC 12 mishandles temporaries with captures inside one.
    QFuture<qint64> counted = QtConcurrent::run(
        [text = answer.value(), movieId] { return MovieStatistics::count(text, movieId); });
    co_return co_await counted;
}

QCoro::Task<> MovieService::addLike(qint64 movieId, qint64 userId)
{
    const FormFields fields = {{QStringLiteral("rate"), QStringLiteral("5")},
                               {QStringLiteral("id_movie"), QString::number(movieId)},
                               {QStringLiteral("id_compte"), QString::number(userId)}};
    co_await m_client.postForm(QStringLiteral("newLike"), fields);
}

QCoro::Task<> MovieService::addView(qint64 movieId, qint64 userId, qint64 durationSeconds,
                                    const QDateTime &sentAt)
{
    const FormFields fields
        = {{QStringLiteral("duree"), QString::number(durationSeconds)},
           {QStringLiteral("date"), sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
           {QStringLiteral("id_movie"), QString::number(movieId)},
           {QStringLiteral("id_compte"), QString::number(userId)}};
    co_await m_client.postForm(QStringLiteral("newView"), fields);
}
