// The catalogue as the home screen gets it: the getAllMovies answer of 10,000 films read into
// records the way the client reads it (the JSON cut out of the answer, then MovieService's
// reader), as at the application's first read (the catalogue's text pool empty) and read again
// over a pool that already holds its texts; timed against a QJsonDocument parse of the same bytes
// that builds the same records from the document, and against a bare parse; then the home rows'
// folding of such a list into films and series.
//
//   bench_catalogue [Google Benchmark options]
//
// The answer is written the way the local service writes its generated films: one QJsonObject a
// film, thirteen members, compact. After the table come the ratios of the decodes' times.

#include "api_client.h"
#include "bench_goal.h"
#include "display_items.h"
#include "movie_service.h"
#include "text_pool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr int filmCount = 10'000;

// Nine films out of ten; every tenth record an episode of a series of ten (two seasons of five),
// so that a hundred series run through the list. Four plans in turn, rentals priced.
QJsonObject film(int i)
{
    static const QStringList words = {"Horizon", "Fleuve",  "Brûlant", "Rivage",   "Éternel",
                                      "Marché",  "Sauvage", "Tambour", "Lointain", "Orage"};
    static const QStringList plans = {"Gratuit", "CLASSIQUE", "PREMIUM", "Location"};
    static const QStringList genres = {"Drame", "Comédie", "Aventure", "Documentaire", "Thriller"};
    static const QStringList names = {"Awa Diallo", "Kofi Mensah", "Nadia Benali", "Yao Kouamé"};

    const QString number = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
    const QString slug = QStringLiteral("genere_") + number;
    const QString &plan = plans[i % plans.size()];
    const bool episode = i % 10 == 9;
    QJsonObject object;
    object.insert("id", i + 1);
    if (episode) {
        const int index = (i / 10) % 10;
        object.insert("title", QStringLiteral("Série générée %1").arg(i / 100 + 1));
        object.insert("type", QStringLiteral("Série"));
        object.insert("saison", QString::number(1 + index / 5));
        object.insert("episode", QString::number(1 + index % 5));
    } else {
        object.insert("title",
                      words[(i / 3) % words.size()] + ' ' + words[(i / 7) % words.size()] + " n°"
                          + number);
        object.insert("type", QStringLiteral("Film"));
        object.insert("saison", QJsonValue::Null);
        object.insert("episode", QJsonValue::Null);
    }
    object.insert("auteur", names[i % names.size()]);
    object.insert("synopsis",
                  QStringLiteral("Film généré n°%1 pour les mesures de performance du catalogue.")
                      .arg(number));
    object.insert("categorie", genres[(i / 2) % genres.size()]);
    object.insert("prix", plan == QLatin1String("Location") ? 500.0 * (1 + i % 5) : 0.0);
    object.insert("forfait", plan);
    object.insert("filename", slug + ".m3u8");
    object.insert("annonce", i % 3 == 0 ? slug + ".mp4" : QString());
    object.insert("image", slug + ".jpg");
    return object;
}

const QByteArray &answer()
{
    static const QByteArray text = [] {
        QJsonArray films;
        for (int i = 0; i < filmCount; ++i)
            films.append(film(i));
        return QJsonDocument(films).toJson(QJsonDocument::Compact);
    }();
    return text;
}

// What the client does with the answer's body once it has arrived.
Result<QList<Movie>> decode(const QByteArray &body)
{
    return MovieService::readAllMoviesAnswer(ApiClient::cutJson(body));
}

// The client's reader; `firstRead`: over an empty pool each time, as the application's first
// read of the catalogue (the records of one iteration are gone before the next, so pruning
// leaves the pool empty); otherwise over the texts the previous iteration left.
void clientDecode(benchmark::State &state, bool firstRead)
{
    const QByteArray &text = answer();
    if (const auto films = decode(text); !films.ok() || films.value().size() != filmCount) {
        state.SkipWithError("the answer did not read as 10,000 films");
        return;
    }
    for (auto _ : state) {
        if (firstRead) {
            state.PauseTiming();
            TextPool::catalogue().prune();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(decode(text));
    }
    state.counters["answer_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * text.size());
}

void clientFirstRead(benchmark::State &state)
{
    clientDecode(state, true);
}

void clientReRead(benchmark::State &state)
{
    clientDecode(state, false);
}

void bareParse(benchmark::State &state)
{
    const QByteArray &text = answer();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// What one would write without the client's reader: the document parsed, then a film built from
// each of its objects.
QList<Movie> documentMovies(const QByteArray &text)
{
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    QList<Movie> films;
    films.reserve(array.size());
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        const auto textForm = [&](const char *key) {
            const QJsonValue member = o.value(QLatin1String(key));
            return member.isString() ? member.toString() : member.toVariant().toString();
        };
        films.append(Movie(o.value("id").toInteger(), o.value("title").toString(),
                           o.value("type").toString(), textForm("saison"), textForm("episode"),
                           o.value("auteur").toString(), o.value("synopsis").toString(),
                           o.value("categorie").toString(), o.value("prix").toDouble(),
                           o.value("forfait").toString(), o.value("filename").toString(),
                           o.value("annonce").toString(), o.value("image").toString()));
    }
    return films;
}

void documentDecode(benchmark::State &state)
{
    const QByteArray &text = answer();
    if (documentMovies(text).size() != filmCount) {
        state.SkipWithError("the document did not read as 10,000 films");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(documentMovies(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The list in the service's order (each series' episodes already in order), or shuffled; all of
// its entries, or a home row's fifteen.
void displayItems(benchmark::State &state)
{
    QList<Movie> films = decode(answer()).value();
    if (state.range(0) == 1)
        std::shuffle(films.begin(), films.end(), QRandomGenerator(7));
    const qsizetype limit
        = state.range(1) > 0 ? state.range(1) : std::numeric_limits<qsizetype>::max();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildDisplayItems(films, limit));
    state.SetLabel(std::string(state.range(0) == 0 ? "service order" : "shuffled")
                   + (state.range(1) > 0 ? ", first 15" : ", all"));
}

// Keeps each benchmark's processor time per iteration, for the ratios printed after the table:
// on a machine shared with other work, the time the reading itself took.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter()
        : ConsoleReporter(OO_Tabular)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // Repeated (--benchmark_repetitions, interleaved with
            // --benchmark_enable_random_interleaving), the median of the repetitions.
            if (run.run_type == Run::RT_Iteration)
                times.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // A benchmark's processor time per iteration: its first run, and the median when repeated.
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

} // namespace

BENCHMARK(clientFirstRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(clientReRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(documentDecode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(displayItems)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 15})
    ->Args({1, 15})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char *name) {
        if (const auto median = reporter.medians.find(name); median != reporter.medians.end())
            return median->second;
        const auto found = reporter.times.find(name);
        return found == reporter.times.end() ? 0.0 : found->second;
    };
    const double firstRead = time("clientFirstRead");
    const double reRead = time("clientReRead");
    const double document = time("documentDecode");
    const double bare = time("bareParse");
    if (firstRead > 0 && reRead > 0 && document > 0 && bare > 0) {
        std::printf("\nfirst read / QJsonDocument parse building the films: %.2f\n"
                    "re-read / QJsonDocument parse building the films:    %.2f\n"
                    "re-read / bare QJsonDocument::fromJson:              %.2f\n"
                    "first read / bare QJsonDocument::fromJson:           %.2f\n",
                    firstRead / document, reRead / document, reRead / bare, firstRead / bare);
        std::printf("%s\n%s\n",
                    qPrintable(BenchGoal::atMost(QStringLiteral("first read / document films"),
                                                 firstRead / document, 0.7)),
                    qPrintable(BenchGoal::atMost(QStringLiteral("re-read / bare parse"),
                                                 reRead / bare, 1.3)));
    }
    return 0;
}
