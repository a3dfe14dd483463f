#pragma once

#include "async_provider.h"
#include "movie.h"
#include "provider_family.h"

#include <QList>

class MovieService;

// The fetches of the catalogue's list providers, each one MovieService call. A provider holds its
// list as a QVariant of QList<Movie>.
namespace MoviesProvider {

[[nodiscard]] AsyncProvider::Fetch allMovies(MovieService &service);
[[nodiscard]] AsyncProvider::Fetch freeMovies(MovieService &service);
[[nodiscard]] AsyncProvider::Fetch rentalMovies(MovieService &service);
[[nodiscard]] AsyncProvider::Fetch subscriptionMovies(MovieService &service);
// Keyed by the signed-in user's id. Fails when the service cannot be reached or answers no list:
// the rentals screen then shows the offline copies.
[[nodiscard]] ProviderFamily::FetchFor rentedMovies(MovieService &service);

// The list a provider holds; empty while it holds none.
[[nodiscard]] QList<Movie> movies(const AsyncProvider &provider);

} // namespace MoviesProvider
