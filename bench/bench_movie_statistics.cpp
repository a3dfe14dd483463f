// Counting one film's likes and views in answers that hold every like and view of the
// catalogue: the single-pass scan the client uses against a QJsonDocument of the same bytes.
//
// Besides the time, each benchmark reports `answer_MB`, the size of the answer, and
// `peak_extra_MB`, the most heap memory the run held on top of what was allocated before it.
// The heap is followed by wrapping this program's malloc family (glibc), which Qt's containers
// and operator new both go through.

#include "json_scalar.h"
#include "movie_statistics.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<std::int64_t> heapInUse {0};
std::atomic<std::int64_t> heapPeak {0};

void noteHeap(std::int64_t change)
{
    const std::int64_t now = heapInUse.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

std::int64_t blockSize(void *pointer)
{
    return pointer ? static_cast<std::int64_t>(malloc_usable_size(pointer)) : 0;
}

void *noted(void *pointer)
{
    noteHeap(blockSize(pointer));
    return pointer;
}

} // namespace

extern "C" {
void *malloc(size_t size)
{
    return noted(__libc_malloc(size));
}

void *calloc(size_t count, size_t size)
{
    return noted(__libc_calloc(count, size));
}

void *realloc(void *pointer, size_t size)
{
    const std::int64_t before = blockSize(pointer);
    void *moved = __libc_realloc(pointer, size);
    if (moved || size == 0)
        noteHeap(blockSize(moved) - before);
    return moved;
}

void *memalign(size_t alignment, size_t size)
{
    return noted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return noted(__libc_memalign(alignment, size));
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    *result = noted(__libc_memalign(alignment, size));
    return *result ? 0 : ENOMEM;
}

void free(void *pointer)
{
    noteHeap(-blockSize(pointer));
    __libc_free(pointer);
}
}

namespace {

constexpr int elementCount = 1'000'000;
constexpr qint64 countedMovie = 42;

QByteArray likesAnswer()
{
    QRandomGenerator random(1);
    QByteArray text;
    text.reserve(elementCount * 60);
    text += '[';
    for (int i = 0; i < elementCount; ++i) {
        if (i > 0)
            text += ',';
        text += "{\"id\":" + QByteArray::number(i + 1)
            + ",\"rate\":5,\"id_movie\":" + QByteArray::number(random.bounded(1, 5000))
            + ",\"id_compte\":" + QByteArray::number(random.bounded(1, 20000)) + '}';
    }
    return text + ']';
}

QByteArray viewsAnswer()
{
    QRandomGenerator random(2);
    QByteArray text;
    text.reserve(elementCount * 90);
    text += '[';
    for (int i = 0; i < elementCount; ++i) {
        if (i > 0)
            text += ',';
        text += "{\"id\":" + QByteArray::number(i + 1)
            + ",\"duree\":" + QByteArray::number(random.bounded(900, 7200)) + ",\"date\":\"2024-05-"
            + QByteArray::number(10 + random.bounded(20))
            + " 20:15:00\",\"id_movie\":" + QByteArray::number(random.bounded(1, 5000))
            + ",\"id_compte\":" + QByteArray::number(random.bounded(1, 20000)) + '}';
    }
    return text + ']';
}

const QByteArray &answer(int which)
{
    static const QByteArray likes = likesAnswer();
    static const QByteArray views = viewsAnswer();
    return which == 0 ? likes : views;
}

template<typename Count> void measure(benchmark::State &state, Count count)
{
    const QByteArray &text = answer(static_cast<int>(state.range(0)));
    std::int64_t peakExtra = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse.load();
        heapPeak.store(before);
        benchmark::DoNotOptimize(count(text));
        peakExtra = std::max(peakExtra, heapPeak.load() - before);
    }
    state.counters["answer_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_extra_MB"] = static_cast<double>(peakExtra) / 1e6;
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetLabel(state.range(0) == 0 ? "likes" : "views");
}

void scan(benchmark::State &state)
{
    measure(state,
            [](const QByteArray &text) { return MovieStatistics::count(text, countedMovie); });
}

// The plain way: one QJsonDocument, then the shared reading rule on every element.
void jsonDocument(benchmark::State &state)
{
    measure(state, [](const QByteArray &text) {
        const QJsonArray elements = QJsonDocument::fromJson(text).array();
        qint64 count = 0;
        for (const QJsonValue &element : elements) {
            if (JsonRead::wholeNumber(element.toObject().value(QLatin1String("id_movie")))
                == countedMovie)
                ++count;
        }
        return count;
    });
}

// The floor: one look at every byte of the answer.
void readEveryByte(benchmark::State &state)
{
    measure(state,
            [](const QByteArray &text) { return std::count(text.begin(), text.end(), '{'); });
}

// The parse alone, without reading the elements.
void jsonDocumentParseOnly(benchmark::State &state)
{
    measure(state, [](const QByteArray &text) { return QJsonDocument::fromJson(text).isArray(); });
}

} // namespace

BENCHMARK(readEveryByte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(jsonDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(jsonDocumentParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
