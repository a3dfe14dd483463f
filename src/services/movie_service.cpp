/*
 * Requests film lists and counts, reads the answers, and records likes and views. A list call
 * awaits the JSON text from the client, then readOffThread runs one of the static readers on a
 * pool thread and resumes with the films. The rental, subscription and rented lists share
 * fetchMovies, whose failure the plain-list calls turn into an empty list. The readers use no
 * member of the service, which lets them run on a worker.
 */
#include "movie_service.h"

#include "json_reader.h"
#include "json_records.h"
#include "json_scalar.h"
#include "movie_statistics.h"
#include "text_pool.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

MovieService::MovieService(ApiClient &client)
    : m_client(client)
{ }

namespace {

// Reads the whole array at the cursor; nullopt when one element is not a readable film.
std::optional<QList<Movie>> readMovies(JsonReader &json)
{
    return JsonRecords::readArray<Movie>(json, &Movie::fromJson);
}

// Reads a list answer off the interface thread: a catalogue of ten thousand films takes tens of
// milliseconds to read, which the screens built meanwhile would otherwise wait for. The films'
// texts come from the catalogue's pool, which then lets go of those that only lists replaced
// since the last reading held. The text is shared with the worker, not copied. The future is
// made outside the co_await expression: GCC 12 mishandles temporaries with captures inside one.
template<typename Answer>
QCoro::Task<Answer> readOffThread(Answer (*read)(QByteArrayView), QByteArray text)
{
    // The closure owns its text, so the view given to `read` stays valid for the whole run. `read`
    // is a plain function pointer: the worker holds nothing of the service.
    QFuture<Answer> answer = QtConcurrent::run([read, text = std::move(text)] {
        Answer films = read(text);
        // Runs while `films` is alive, so the texts the new list uses count as held and stay in
        // the pool.
        TextPool::catalogue().prune();
        return films;
    });
    co_return co_await answer;
}

} // namespace

Result<QList<Movie>> MovieService::readAllMoviesAnswer(QByteArrayView json)
{
    JsonReader reader(json);
    const auto kind = reader.peek();
    if (kind == JsonReader::Kind::Array) {
        auto movies = readMovies(reader);
        // Tested before `movies`: text that is not valid JSON to its end gives the empty list, and
        // only a well-formed array with an unreadable film goes on to fail.
        if (!reader.finish())
            return QList<Movie>();
        if (!movies)
            return Failure {QStringLiteral("Réponse illisible du catalogue")};
        return *std::move(movies);
    }
    if (kind != JsonReader::Kind::Object)
        return QList<Movie>();
    std::optional<JsonScalar> error;
    reader.enterObject();
    QByteArrayView key;
    // The loop goes on after `error` is found, because finish() can judge the text only once all
    // of it is consumed. A repeated `error` overwrites the earlier one.
    while (reader.nextMember(key)) {
        if (key == "error")
            error = reader.readScalar();
        else
            reader.skip();
    }
    // So {"message": "x"} and {"error": null} give an empty list, while {"error": "x"} fails with
    // the text x.
    if (!reader.finish() || !error || error->kind == JsonScalar::Kind::Null)
        return QList<Movie>();
    return Failure {error->textForm()};
}

QList<Movie> MovieService::readFreeMoviesAnswer(QByteArrayView json)
{
    return JsonRecords::readMessageArray<Movie>(json, &Movie::fromJson);
}

std::optional<QList<Movie>> MovieService::readMovieArray(QByteArrayView json)
{
    JsonReader reader(json);
    if (reader.peek() != JsonReader::Kind::Array)
        return std::nullopt;
    auto movies = readMovies(reader);
    // Broken text after the last film discards the films already read, so a partial list is not
    // returned. `movies` may still be empty below, when an element was unreadable.
    if (!reader.finish())
        return std::nullopt;
    return movies;
}

QCoro::Task<Result<QList<Movie>>> MovieService::getAllMovies()
{
    const auto answer = co_await m_client.getJsonText(QStringLiteral("getAllMovies"));
    if (!answer.ok())
        co_return answer.failure();
    co_return co_await readOffThread(&readAllMoviesAnswer, answer.value());
}

QCoro::Task<QList<Movie>> MovieService::getFreeMovies()
{
    const auto answer = co_await m_client.getJsonText(QStringLiteral("getFreeMovies"));
    if (!answer.ok())
        co_return QList<Movie>();
    co_return co_await readOffThread(&readFreeMoviesAnswer, answer.value());
}

QCoro::Task<QList<Movie>> MovieService::getRentalMovies()
{
    co_return co_await fetchMoviesAsList(QStringLiteral("getMoviesForRental"));
}

QCoro::Task<QList<Movie>> MovieService::getSubscriptionMovies()
{
    co_return co_await fetchMoviesAsList(QStringLiteral("getMoviesForSubscription"));
}

QCoro::Task<QList<Movie>> MovieService::getRentedMoviesByUser(qint64 userId)
{
    const Result<QList<Movie>> rented = co_await fetchRentedMovies(userId);
    co_return rented.ok() ? rented.value() : QList<Movie>();
}

QCoro::Task<Result<QList<Movie>>> MovieService::fetchRentedMovies(qint64 userId)
{
    FormFields query = {{QStringLiteral("id"), QString::number(userId)}};
    co_return co_await fetchMovies(QStringLiteral("getRentedMoviesByUser"), std::move(query));
}

QCoro::Task<QList<Movie>> MovieService::fetchMoviesAsList(QString endpoint)
{
    const Result<QList<Movie>> movies = co_await fetchMovies(std::move(endpoint), {});
    co_return movies.ok() ? movies.value() : QList<Movie>();
}

// The endpoint and query are taken by value, so they live in the coroutine while the request is
// pending.
QCoro::Task<Result<QList<Movie>>> MovieService::fetchMovies(QString endpoint, FormFields query)
{
    const auto answer = co_await m_client.getJsonText(endpoint, query);
    if (!answer.ok())
        co_return answer.failure();
    std::optional<QList<Movie>> movies = co_await readOffThread(&readMovieArray, answer.value());
    // The reader tells only that there was no list. An answer such as {"error": "x"} therefore
    // ends in this fixed text, not in x.
    if (!movies)
        co_return Failure {QStringLiteral("Réponse illisible du service")};
    co_return *std::move(movies);
}

QCoro::Task<qint64> MovieService::countLikes(qint64 movieId)
{
    co_return co_await countStatistics(QStringLiteral("getLikesData"), movieId);
}

QCoro::Task<qint64> MovieService::countViews(qint64 movieId)
{
    co_return co_await countStatistics(QStringLiteral("getViewsData"), movieId);
}

// Nothing is kept here between calls: asking for the likes and the views of one film makes two
// requests and two full scans.
QCoro::Task<qint64> MovieService::countStatistics(QString endpoint, qint64 movieId)
{
    const auto answer = co_await m_client.getJsonText(endpoint);
    if (!answer.ok())
        co_return 0;
    // Off the interface thread, as the lists are.
    QFuture<qint64> counted = QtConcurrent::run(
        [text = answer.value(), movieId] { return MovieStatistics::count(text, movieId); });
    // The closure holds its own text and id, so the count does not touch the service. The future
    // is a named local for the reason given at readOffThread.
    co_return co_await counted;
}

QCoro::Task<> MovieService::addLike(qint64 movieId, qint64 userId)
{
    const FormFields fields = {{QStringLiteral("rate"), QStringLiteral("5")},
                               {QStringLiteral("id_movie"), QString::number(movieId)},
                               {QStringLiteral("id_compte"), QString::number(userId)}};
    // Awaited although the result is dropped: the task ends after the request does, but the caller
    // cannot learn whether the like was recorded.
    co_await m_client.postForm(QStringLiteral("newLike"), fields);
}

// `sentAt` is a reference, unlike the parameters copied into the coroutine. It is formatted before
// the first suspension; reading it after the co_await would rely on the caller's object still
// being alive.
QCoro::Task<> MovieService::addView(qint64 movieId, qint64 userId, qint64 durationSeconds,
                                    const QDateTime &sentAt)
{
    // The time is written as `sentAt` carries it, with no zone conversion and no offset in the
    // text.
    const FormFields fields
        = {{QStringLiteral("duree"), QString::number(durationSeconds)},
           {QStringLiteral("date"), sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
           {QStringLiteral("id_movie"), QString::number(movieId)},
           {QStringLiteral("id_compte"), QString::number(userId)}};
    co_await m_client.postForm(QStringLiteral("newView"), fields);
}
