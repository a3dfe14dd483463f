// What the service writes is shown as written: a title or a synopsis that is HTML is never drawn
// as markup, so it can neither change the look of a screen nor make the application fetch an
// address of its own choosing.
#include "app_context.h"
#include "movie.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"

#include <QQuickItem>
#include <QTest>

using TestSupport::RecordingServer;

namespace {

// Markup that would fetch the trap's address, and a word that shows whether it was drawn.
QString hostile(const RecordingServer &server, const char *word)
{
    // Both values go in through one arg call, so a percent sequence in the address cannot be taken
    // for the second placeholder.
    return QStringLiteral("<img src=\"%1\" width=1 height=1><b>%2</b>")
        .arg(server.pageUrl(QStringLiteral("piege.png")).toString(), QString::fromLatin1(word));
}

// Builds one catalogue entry as JSON by hand. A null `saison` or `episode` becomes a JSON null, as
// for a film; `type` and `forfait` go in unescaped, so they must hold no quote or backslash.
QByteArray film(const RecordingServer &server, int id, const char *type, const char *saison,
                const char *episode, const char *forfait)
{
    // Only double quotes are escaped, which the src attribute of the markup needs: src="x" becomes
    // src=\"x\" inside the JSON string.
    const auto quoted = [](const QString &text) {
        return QByteArray("\"") + text.toUtf8().replace('"', "\\\"") + '"';
    };
    return QByteArray("{\"id\":") + QByteArray::number(id)
        + ",\"title\":" + quoted(hostile(server, "Titre")) + ",\"type\":\"" + type
        + "\",\"saison\":" + (saison ? QByteArray("\"") + saison + '"' : QByteArray("null"))
        + ",\"episode\":" + (episode ? QByteArray("\"") + episode + '"' : QByteArray("null"))
        + ",\"auteur\":" + quoted(hostile(server, "Auteur"))
        + ",\"synopsis\":" + quoted(hostile(server, "Synopsis"))
        + ",\"categorie\":" + quoted(hostile(server, "Genre")) + ",\"prix\":0,\"forfait\":\""
        + forfait + "\",\"filename\":\"f.m3u8\",\"annonce\":\"\",\"image\":\"\"}";
}

// The text items under `item` that show markup of the service: any whose text holds a "<" and
// that is not drawn as plain text. `shown` counts the plain ones that show such text.
void collectMarkup(QQuickItem *item, QStringList &drawn, int &shown)
{
    // isVisible() also takes the parents into account, so a page hidden under another one is
    // skipped with all it holds.
    if (!item || !item->isVisible())
        return;
    const QMetaObject *type = item->metaObject();
    bool textItem = false;
    // QML gives an item with properties of its own a generated class name, and Label or TextArea
    // derive from these two classes, so the whole chain of base classes is searched by name.
    for (const QMetaObject *base = type; base && !textItem; base = base->superClass())
        textItem = qstrcmp(base->className(), "QQuickText") == 0
            || qstrcmp(base->className(), "QQuickTextEdit") == 0;
    const QString text = item->property("text").toString();
    // A Text that leaves textFormat unset is AutoText (2), which draws a string that looks like
    // HTML as markup; such an item therefore lands in `drawn` as well.
    if (textItem && text.contains(QLatin1Char('<'))) {
        // Text.PlainText is 0.
        if (item->property("textFormat").toInt() != 0)
            drawn.append(QStringLiteral("%1 \"%2\"")
                             .arg(QString::fromLatin1(type->className()), text.left(60)));
        else
            ++shown;
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectMarkup(child, drawn, shown);
}

} // namespace

class TestPlainTextScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serviceTextIsNeverMarkup_data();
    void serviceTextIsNeverMarkup();

private:
    void settle();

    // Members are destroyed in reverse order: the window goes before the context it shows, and the
    // context before the server it calls.
    RecordingServer m_server;
    std::unique_ptr<TestSupport::TestContext> m_test;
    std::unique_ptr<TestSupport::RootWindow> m_root;
    QList<Movie> m_films;
};

// Runs once, so the rows share one server, context and window. The answers are set before the
// context exists, so that no request can come ahead of them.
void TestPlainTextScreens::initTestCase()
{
    // One film, then two episodes of the same season; the test picks them by these positions.
    const QByteArray films = '[' + film(m_server, 1, "Film", nullptr, nullptr, "Gratuit") + ','
        + film(m_server, 2, "Série", "1", "1", "Gratuit") + ','
        + film(m_server, 3, "Série", "1", "2", "Gratuit") + ']';
    for (const char *list : {"getAllMovies", "getMoviesForSubscription", "getMoviesForRental"})
        m_server.answer(QString::fromLatin1(list), films);
    m_server.answer(QStringLiteral("getFreeMovies"), "{\"message\":" + films + '}');
    // Already a quoted and escaped JSON string, so it is inserted below without quotes around it.
    const QByteArray text
        = QByteArray("\"") + hostile(m_server, "Texte").toUtf8().replace('"', "\\\"") + '"';
    m_server.answer(QStringLiteral("getAllNotification"),
                    "{\"message\":[{\"id\":1,\"title\":" + text
                        + ",\"date\":\"2026-01-02 10:00:00\",\"content\":" + text + "}]}");
    // The date is far ahead so that the event is still to come whenever the test runs.
    m_server.answer(QStringLiteral("getAllEvenement"),
                    "{\"message\":[{\"id\":1,\"date\":\"2099-01-02 20:00:00\",\"lieu\":" + text
                        + ",\"title\":" + text + ",\"content\":" + text
                        + ",\"price\":5000,\"total\":10,\"image\":\"\",\"annonce\":\"\"}]}");
    for (const char *stats : {"getViewsData", "getLikesData"})
        m_server.answer(QString::fromLatin1(stats), "[]");

    m_test = std::make_unique<TestSupport::TestContext>(
        AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
    m_root = std::make_unique<TestSupport::RootWindow>(m_test->context());
    AsyncProvider *all = m_test->context().allMoviesProvider();
    all->watch();
    QTRY_VERIFY(all->hasValue());
    // The films are taken as the application parsed them, so the screens opened with them directly
    // get the service's markup too.
    for (const QVariant &value : all->value().toList())
        m_films.append(value.value<Movie>());
    QCOMPARE(m_films.size(), 3);
}

void TestPlainTextScreens::serviceTextIsNeverMarkup_data()
{
    QTest::addColumn<QString>("screen");
    // Names with a slash are routes opened as they stand; the bare words stand for screens that
    // need a film, episodes or a chosen event, and the test has a branch for each.
    for (const char *screen : {"/home", "/streaming", "/free", "film", "series", "episodes",
                               "/notifications", "/events", "event"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void TestPlainTextScreens::serviceTextIsNeverMarkup()
{
    QFETCH(QString, screen);
    Router &router = *m_test->context().router();
    // The window is kept from row to row, so each row first leaves the screen of the one before.
    router.go(QStringLiteral("/home"));
    const QList<Movie> episodes = {m_films.at(1), m_films.at(2)};
    if (screen == QLatin1String("film")) {
        router.openMovie(m_films.first());
    } else if (screen == QLatin1String("series")) {
        router.openSeries(m_films.at(1), episodes);
    } else if (screen == QLatin1String("episodes")) {
        router.open(
            QStringLiteral("/series-episodes"),
            QVariantMap {{QStringLiteral("title"), m_films.at(1).title()},
                         {QStringLiteral("season"), QStringLiteral("1")},
                         {QStringLiteral("episodes"), QVariant::fromValue(episodes)},
                         {QStringLiteral("representative"), QVariant::fromValue(m_films.at(1))}});
    } else if (screen == QLatin1String("event")) {
        router.open(QStringLiteral("/events"));
        // The list is looked up once the events page has finished its transition.
        settle();
        QQuickItem *list = m_root->waitFor(QStringLiteral("eventsList"));
        QVERIFY(list);
        // Emits the list's signal for its first entry, as choosing that event would; invokeMethod
        // returns false if the list has no such signal.
        QVERIFY(QMetaObject::invokeMethod(list, "opened", Q_ARG(int, 0)));
    } else if (Router::framePaths().contains(screen)) {
        router.go(screen);
    } else {
        router.open(screen);
    }
    settle();

    QStringList drawn;
    int shown = 0;
    // QTRY_VERIFY calls this again and again, so both results are cleared first and describe the
    // last pass only. Requiring a plain text with "<" keeps an empty screen from passing.
    const auto look = [&] {
        drawn.clear();
        shown = 0;
        collectMarkup(m_root->window()->contentItem(), drawn, shown);
        return shown > 0;
    };
    // The screen's lists arrive from the service: its texts show once they have.
    QTRY_VERIFY(look());
    // Saved before the verdict, so a failing screen leaves its picture too. "/events" gives
    // plain-text-events.png and "event" plain-text-event.png; the copy keeps `screen` unchanged.
    TestSupport::saveShot(m_root->window(),
                          QStringLiteral("plain-text-%1.png").arg(QString(screen).remove('/')));
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn.join(QLatin1Char('\n'))));
    // This also catches a fetch by an item that collectMarkup does not look at, such as an image.
    QCOMPARE(m_server.requestCount(QStringLiteral("piege.png")), 0);
}

void TestPlainTextScreens::settle()
{
    // While a stack is busy the outgoing page can still be visible, and its texts would be counted
    // for the new screen. A stack that is not found is skipped.
    for (const QString &name : {QStringLiteral("rootStack"), QStringLiteral("frameContent")}) {
        QQuickItem *stack = m_root->find(name);
        if (stack)
            QTRY_VERIFY(!stack->property("busy").toBool());
    }
}

// The test class is declared in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestPlainTextScreens)
#include "tst_plain_text_screens.moc"
