/*
 * Adapts MovieService calls to the QVariant results that providers hold. Each fetch starts its
 * request when it is called, and asValue awaits the list and wraps it; movies unwraps it again.
 * The fetches refer to the service without owning it, so it must outlive them.
 */
#include "movies_provider.h"

#include "movie_service.h"

namespace MoviesProvider {

namespace {

// Parameters are taken by value: the task is awaited after the caller's frame is gone.
QCoro::Task<Result<QVariant>> asValue(QCoro::Task<QList<Movie>> call)
{
    // The return type of the service call selects the overload. A plain list carries no failure,
    // so even an empty one becomes a success.
    co_return QVariant::fromValue(co_await std::move(call));
}

QCoro::Task<Result<QVariant>> asValue(QCoro::Task<Result<QList<Movie>>> call)
{
    auto movies = co_await std::move(call);
    // The failure is passed on unchanged, so the provider can tell a failed request from an empty
    // list.
    if (!movies.ok())
        co_return movies.failure();
    co_return QVariant::fromValue(std::move(movies).value());
}

} // namespace

AsyncProvider::Fetch allMovies(MovieService &service)
{
    return [&service] { return asValue(service.getAllMovies()); };
}

AsyncProvider::Fetch freeMovies(MovieService &service)
{
    return [&service] { return asValue(service.getFreeMovies()); };
}

AsyncProvider::Fetch rentalMovies(MovieService &service)
{
    return [&service] { return asValue(service.getRentalMovies()); };
}

AsyncProvider::Fetch subscriptionMovies(MovieService &service)
{
    return [&service] { return asValue(service.getSubscriptionMovies()); };
}

ProviderFamily::FetchFor rentedMovies(MovieService &service)
{
    return [&service](qint64 userId) -> AsyncProvider::Fetch {
        return [&service, userId] { return asValue(service.fetchRentedMovies(userId)); };
    };
}

QList<Movie> movies(const AsyncProvider &provider)
{
    // A QVariant that is invalid or holds an unconvertible type gives an empty list, so the result
    // alone cannot tell "nothing fetched" from "no movies".
    return provider.value().value<QList<Movie>>();
}

} // namespace MoviesProvider
