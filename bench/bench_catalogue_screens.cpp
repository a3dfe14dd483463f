// The streaming screen over a large catalogue, in the real main window. Run it on a display
// (Xvfb does):
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_catalogue_screens [films=10000]
//       [pixels per second=5000]
//
// Against the local service with that many generated films (each with a poster the service
// draws), it times:
//   - opening "/streaming" above the home screen with the list already fetched: from the call to
//     the first frame swapped with the grid's cards in it;
//   - one keystroke in the search field: the key's handling (filter and model change), and from
//     the key to the end of the next frame's synchronisation (everything the GUI thread does for
//     it: delegates, polish, scene sync), and to that frame's swap;
//   - scrolling the films grid from top to bottom at a steady speed: the time between frames;
//   - resident memory after the scroll, against the same run over 100 films (a child run of this
//     program), for delegates and posters that must not pile up.

#include "bench_goal.h"
#include "bench_support.h"
#include "router.h"
#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

using namespace TestSupport;
using BenchSupport::FrameCounter;
using BenchSupport::nowNs;

namespace {

constexpr int waitMs = 60'000;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const auto at = static_cast<size_t>(std::ceil(fraction * double(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

// Waits for `done`, or ends the benchmark saying what did not happen.
template<typename Done> void waitFor(Done done, int timeoutMs, const char *failure)
{
    if (!QTest::qWaitFor(done, timeoutMs)) {
        QTextStream(stderr) << failure << Qt::endl;
        std::exit(1);
    }
}

bool settled(const RootWindow &window)
{
    QQuickItem *frame = window.find(QStringLiteral("frameContent"));
    return frame && !frame->property("busy").toBool();
}

// Has the grid made its cards?
bool gridShown(const RootWindow &window)
{
    QQuickItem *grid = window.find(QStringLiteral("filmsGrid"));
    return grid && !findAll(grid, QStringLiteral("posterCard")).isEmpty();
}

// Redraws the window frame after frame until `done`; returns the times between swapped frames.
template<typename Done>
std::vector<double> frameTimes(QQuickWindow *window, const FrameCounter &frames, Done done,
                               const char *failure)
{
    const auto redraw = QObject::connect(window, &QQuickWindow::afterAnimating, window,
                                         [window] { window->update(); });
    std::vector<double> intervals;
    qint64 last = 0;
    int seen = frames.frames();
    window->update();
    waitFor(
        [&] {
            if (frames.frames() != seen) {
                seen = frames.frames();
                if (last != 0)
                    intervals.push_back(ms(frames.lastSwapNs() - last));
                last = frames.lastSwapNs();
            }
            return done();
        },
        3'600'000, failure);
    QObject::disconnect(redraw);
    return intervals;
}

// Scrolls the grid from top to bottom at `speed` pixels a second, moved once per frame before it
// is drawn; returns the times between swapped frames.
std::vector<double> scrollThrough(QQuickWindow *window, QQuickItem *grid, FrameCounter &frames,
                                  double speed)
{
    const qreal top = grid->property("originY").toReal() - grid->property("topMargin").toReal();
    const qreal bottom = grid->property("contentHeight").toReal() + top - grid->height()
        + grid->property("bottomMargin").toReal() + grid->property("topMargin").toReal();
    const qint64 start = nowNs();
    bool done = false;
    const auto step = QObject::connect(window, &QQuickWindow::afterAnimating, grid, [&] {
        const qreal y = top + speed * ms(nowNs() - start) / 1000;
        grid->setProperty("contentY", std::min(y, bottom));
        done = y >= bottom;
    });
    const std::vector<double> intervals = frameTimes(
        window, frames, [&] { return done; }, "the scroll did not end");
    QObject::disconnect(step);
    return intervals;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QGuiApplication app(argc, argv);
    afterApplication();
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    const int filmCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10'000;
    const double speed = argc > 2 ? std::max(100.0, QByteArray(argv[2]).toDouble()) : 5000;
    const bool memoryOnly = argc > 3 && QByteArray(argv[3]) == "--memory-only";

    BenchSupport::LocalServiceProcess service(filmCount,
                                              BenchSupport::LocalServiceProcess::Port::Free);
    if (!service.failure().isEmpty()) {
        out << service.failure() << Qt::endl;
        return 1;
    }
    TestContext context(AppContext::Options {.apiBaseUrl = service.apiBaseUrl()});
    RootWindow window(context.context());
    QQuickWindow *quickWindow = window.window();
    FrameCounter frames(quickWindow);
    Router &router = *context.context().router();
    AsyncProvider &list = *context.context().subscriptionMoviesProvider();
    list.watch();
    if (!window.waitFor(QStringLiteral("homePage"), waitMs)
        || !QTest::qWaitFor([&] { return list.hasValue() && !list.fetching(); }, waitMs)
        || !frames.waitForTwo()) {
        out << "the home screen did not come to rest" << Qt::endl;
        return 1;
    }

    // Opening the screen, a first time not counted (it compiles the screen's components). The
    // frame that first holds the cards is marked when it is synchronised (the GUI thread waits
    // meanwhile) and timed when it is swapped.
    std::atomic<bool> cardsSynchronised = false;
    std::atomic<qint64> firstSwap = 0;
    QObject::connect(
        quickWindow, &QQuickWindow::afterSynchronizing, quickWindow,
        [&] {
            if (!cardsSynchronised && gridShown(window))
                cardsSynchronised = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        quickWindow, &QQuickWindow::frameSwapped, quickWindow,
        [&] {
            if (cardsSynchronised && firstSwap == 0)
                firstSwap = nowNs();
        },
        Qt::DirectConnection);
    std::vector<double> opening;
    for (int run = -1; run < 7; ++run) {
        frames.waitForTwo();
        cardsSynchronised = false;
        firstSwap = 0;
        const qint64 start = nowNs();
        router.open(QStringLiteral("/streaming"));
        if (!QTest::qWaitFor([&] { return firstSwap != 0; }, waitMs)) {
            out << "the streaming screen did not show" << Qt::endl;
            return 1;
        }
        if (run >= 0)
            opening.push_back(ms(firstSwap - start));
        if (run < 6) {
            waitFor([&] { return settled(window); }, waitMs, "the screen did not settle");
            router.back();
            waitFor([&] { return settled(window) && router.frameDepth() == 1; }, waitMs,
                    "back did not return home");
        }
    }
    waitFor([&] { return settled(window); }, waitMs, "the screen did not settle");
    QQuickItem *grid = window.find(QStringLiteral("filmsGrid"));
    QQuickItem *input = window.find(QStringLiteral("searchInput"));
    const int shownFilms = grid->property("count").toInt();

    // Keystrokes: "film 1" typed, then erased.
    std::vector<double> handling;
    std::vector<double> toSync;
    std::vector<double> toSwap;
    qint64 synchronised = 0;
    QObject::connect(
        quickWindow, &QQuickWindow::afterSynchronizing, quickWindow,
        [&] { synchronised = nowNs(); }, Qt::DirectConnection);
    input->forceActiveFocus();
    const QString typed = QStringLiteral("film 1");
    QList<std::pair<Qt::Key, QString>> keys;
    for (const QChar c : typed)
        keys.append({QTest::asciiToKey(c.toLatin1()), QString(c)});
    for (qsizetype i = 0; i < typed.size(); ++i)
        keys.append({Qt::Key_Backspace, QString()});
    for (const auto &[key, text] : keys) {
        frames.waitForTwo();
        const int before = frames.frames();
        synchronised = 0;
        const qint64 start = nowNs();
        QTest::sendKeyEvent(QTest::Click, quickWindow, key, text, Qt::NoModifier);
        handling.push_back(ms(nowNs() - start));
        waitFor([&] { return frames.frames() > before; }, waitMs, "no frame after a key");
        toSync.push_back(ms(synchronised - start));
        toSwap.push_back(ms(frames.lastSwapNs() - start));
    }

    // The same scene redrawn without moving, for the display's own cost of a frame.
    const qint64 stillUntil = nowNs() + 3'000'000'000;
    const std::vector<double> still = frameTimes(
        quickWindow, frames, [&] { return nowNs() > stillUntil; }, "no frames");

    QTest::qWait(2000);
    const double beforeScroll = BenchSupport::residentMiB();
    const std::vector<double> intervals = scrollThrough(quickWindow, grid, frames, speed);
    QTest::qWait(2000);
    const double resident = BenchSupport::residentMiB();
    if (memoryOnly) {
        out << "resident after the scroll: " << resident << " MiB" << Qt::endl;
        return 0;
    }

    double smallResident = 0;
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("100"), QString::number(speed), QStringLiteral("--memory-only")});
        child.waitForFinished(600'000);
        const auto match = QRegularExpression(QStringLiteral("after the scroll: ([0-9.]+) MiB"))
                               .match(QString::fromUtf8(child.readAllStandardOutput()));
        smallResident = match.hasMatch() ? match.captured(1).toDouble() : 0;
    }

    const auto median = [](const std::vector<double> &samples) {
        return BenchSupport::summarise(samples).median;
    };
    out << "streaming screen over " << filmCount << " generated films (" << shownFilms
        << " in the films grid), window " << quickWindow->width() << "x" << quickWindow->height()
        << Qt::endl;
    out << "  open /streaming, list fetched, to the first frame with cards: median "
        << median(opening) << " ms, max " << percentile(opening, 1.0) << " ms over "
        << opening.size() << " runs" << Qt::endl;
    out << "  one keystroke in the search field (" << keys.size() << " keys):" << Qt::endl;
    out << "    key handled (filter, model):        median " << median(handling) << " ms, max "
        << percentile(handling, 1.0) << " ms" << Qt::endl;
    out << "    key to the next frame synchronised: median " << median(toSync) << " ms, max "
        << percentile(toSync, 1.0) << " ms" << Qt::endl;
    out << "    key to that frame swapped:          median " << median(toSwap) << " ms" << Qt::endl;
    out << "  scroll top to bottom at " << speed << " px/s, " << intervals.size()
        << " frames: median " << median(intervals) << " ms, 95th percentile "
        << percentile(intervals, 0.95) << " ms" << Qt::endl;
    out << "  the same scene redrawn without moving: median " << median(still)
        << " ms, 95th percentile " << percentile(still, 0.95) << " ms" << Qt::endl;
    out << "  resident before the scroll: " << beforeScroll << " MiB" << Qt::endl;
    out << "  resident after the scroll: " << resident
        << " MiB; the same over 100 films: " << smallResident << " MiB; difference "
        << resident - smallResident << " MiB" << Qt::endl;
    const auto goal = [&](const QString &line) { out << line << Qt::endl; };
    goal(BenchGoal::atMost(QStringLiteral("open /streaming to the first frame with cards, ms"),
                           median(opening), 100, 1));
    goal(BenchGoal::atMost(QStringLiteral("key to the next frame synchronised, slowest, ms"),
                           percentile(toSync, 1.0), 16, 1));
    goal(BenchGoal::atMost(QStringLiteral("scroll frame median, ms"), median(intervals), 20, 1));
    goal(BenchGoal::atMost(QStringLiteral("scroll frame 95th percentile, ms"),
                           percentile(intervals, 0.95), 33, 1));
    goal(BenchGoal::atMost(QStringLiteral("resident over 10,000 films - over 100 films, MiB"),
                           resident - smallResident, 30, 1));
    return 0;
}
