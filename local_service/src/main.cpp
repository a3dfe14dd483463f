// zelvano-local-service: the local stand-in for the ZELVANO web service, media stores,
// payment page and terms page. See local_service/README.md.
#include "zelvano/local_service.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <unistd.h>

#include <csignal>

namespace {
// Read end in [0], write end in [1]. They are global because a signal handler receives nothing but
// the signal number and has no other way to reach the pipe.
int signalPipe[2] = {-1, -1};

// Runs at an arbitrary point of the program, where Qt calls, allocation and stdio are not allowed,
// but write() is. It therefore only puts one byte in the pipe; the notifier set up in
// quitOnSignals() turns that into quit() inside the event loop. The byte's value has no meaning.
void onSignal(int)
{
    const char c = 1;
    // The result is named only to keep the compiler from warning about an ignored return value; a
    // handler could do nothing about a failed write.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so the service stops cleanly (an ffmpeg run
// still going is ended, the database is closed).
void quitOnSignals(QCoreApplication &app)
{
    // Without a pipe the handlers are not installed, so the signals keep the actions the process
    // started with, normally to end it at once without running destructors.
    if (::pipe(signalPipe) != 0)
        return;
    // The notifier belongs to app and works through its event loop. A signal that comes before
    // app.exec() is not lost: its byte waits in the pipe until the loop runs.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where the system allows it, instead of
    // failing with EINTR in code that does not expect it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace
#endif

// Exit status: 2 for an option value that is refused, 1 when the service does not start, otherwise
// what the event loop returns. Every value is checked before the service is built.
int main(int argc, char *argv[])
{
    // Posters are drawn with QPainter text, which needs a QGuiApplication; the server has
    // no window, so the platform defaults to "offscreen".
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the qputenv() above, since the platform plugin is chosen in this
    // constructor. Its being a QGuiApplication is also what MediaStore::canDrawText() tests for.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvano-local-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the ZELVANO web service, media stores, payment page and terms page."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on (default 8765; 0 = any free port)."),
        QStringLiteral("port"), QStringLiteral("8765"));
    // The parser holds no default value here: without the option, options.dataDir is set to an
    // empty string. The folder from defaultDataDir() is only shown in the help text.
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the database and media (default %1).")
            .arg(zelvano::LocalService::defaultDataDir()),
        QStringLiteral("dir"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
        QStringLiteral("addr"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption phpOption(
        QStringLiteral("php-warnings"),
        QStringLiteral("Put a PHP warning line before every API answer and send "
                       "JSON errors with status 500."));
    const QCommandLineOption slowOption(
        QStringLiteral("slow"), QStringLiteral("Delay every answer by this many milliseconds."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption rateOption(
        QStringLiteral("rate"),
        QStringLiteral("Deliver the media answers (streams, trailers, pictures) through a link "
                       "of this many kilobits a second; 0: no limit."),
        QStringLiteral("kbps"), QStringLiteral("0"));
    const QCommandLineOption extraOption(
        QStringLiteral("extra-films"),
        QStringLiteral("Make sure the catalogue holds this many generated "
                       "films in addition to the demo catalogue."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption noMediaOption(
        QStringLiteral("no-media"),
        QStringLiteral("Do not make the streams and trailers at start; "
                       "make each one when it is first asked for."));
    const QCommandLineOption shortStreamsOption(
        QStringLiteral("short-streams"),
        QStringLiteral("Make demo streams of a few seconds instead of 16 minutes."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Log every request on standard error."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Play a fault on the requests whose path matches PATTERN (a wildcard): "
                       "drop, stall, html502, json500 or slow:MS. May be given several times."),
        QStringLiteral("PATTERN=FAULT"));
    parser.addOptions({portOption, dataOption, listenOption, phpOption, slowOption, rateOption,
                       extraOption, noMediaOption, shortStreamsOption, verboseOption, faultOption});
    // Ends the process itself for --help, --version and unknown options, so the code below sees
    // only known ones.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range has to be checked before the cast to quint16 further down, which would silently
    // turn 70000 into 4464.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "zelvano-local-service: invalid --port %s\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }
    // A count given on the command line: a whole number, 0 or more; -1 (told) when it is not.
    const auto count = [&parser](const QCommandLineOption &option) {
        bool whole = false;
        const int value = parser.value(option).toInt(&whole);
        if (whole && value >= 0)
            return value;
        std::fprintf(stderr, "zelvano-local-service: invalid --%s %s\n",
                     qPrintable(option.names().constFirst()), qPrintable(parser.value(option)));
        return -1;
    };
    // All three are read before any is tested, so one run reports each bad value: "--slow=x
    // --rate=-5" prints two lines and then exits with 2.
    const int slow = count(slowOption);
    const int extra = count(extraOption);
    const int rate = count(rateOption);
    if (slow < 0 || extra < 0 || rate < 0)
        return 2;
    QHostAddress address;
    const QString listen = parser.value(listenOption);
    // setAddress() reads numeric addresses only and looks up no names, so this one name is
    // translated by hand, to the IPv4 loopback address.
    if (listen == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(listen)) {
        std::fprintf(stderr, "zelvano-local-service: invalid --listen %s\n", qPrintable(listen));
        return 2;
    }

    zelvano::LocalServiceOptions options;
    for (const QString &text : parser.values(faultOption)) {
        const auto fault = zelvano::Fault::parse(text);
        if (!fault) {
            std::fprintf(stderr, "zelvano-local-service: invalid --fault %s\n", qPrintable(text));
            return 2;
        }
        options.faults.append(*fault);
    }
    options.dataDir = parser.value(dataOption);
    options.phpWarnings = parser.isSet(phpOption);
    options.slowDownMs = slow;
    options.rateKbps = rate;
    options.extraFilms = extra;
    options.prepareMedia = !parser.isSet(noMediaOption);
    options.shortStreams = parser.isSet(shortStreamsOption);
    options.listenAddress = address;
    options.logRequests = parser.isSet(verboseOption);

    // Declared after app, hence destroyed before it when main() returns: the service's teardown
    // still has an application object to work with.
    zelvano::LocalService service(options);
    // Gives the port really in use, with 0 kept for failure. For --port 0 this is the port that
    // was picked, which is why the line printed below uses `bound` and not `port`.
    const quint16 bound = service.start(quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "zelvano-local-service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QObject::connect(&service, &zelvano::LocalService::mediaReady, [] {
        std::fprintf(stderr, "zelvano-local-service: streams and trailers ready\n");
        std::fflush(stderr);
    });
#ifdef Q_OS_UNIX
    quitOnSignals(app);
#endif
    std::fprintf(stderr, "zelvano-local-service: data in %s\n", qPrintable(service.dataDir()));
    // The only line main() itself writes to standard output; its other messages go to standard
    // error. The flush matters when output is a pipe, which is block-buffered: a program waiting
    // for this line would otherwise not see it while the service runs.
    std::fprintf(stdout, "ZELVANO local service on http://127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stdout);
    return app.exec();
}
