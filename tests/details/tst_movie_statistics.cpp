/*
 * Checks how likes and views are counted per film from the raw bytes of a service answer.
 * Hand-written rows fix the reading rules one at a time, then seeded random answers, whole and cut
 * short, compare the counter with a slower reference built on Qt's JSON classes. A last test sends
 * a large answer and an error reply through a local server and the movie service. The counter and
 * the reference must agree on broken input too, where the result is 0 and not a partial count.
 */
#include "api_client.h"
#include "app_context.h"
#include "json_scalar.h"
#include "movie_statistics.h"
#include "recording_server.h"
#include "test_support.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The plain way: the client's own JSON document, then the shared reading rule per element.
qint64 referenceCount(const QByteArray &answer, qint64 movieId)
{
    // Uses the client's own extraction, so text around the JSON is treated as in the application.
    // Anything but an array counts as 0.
    const QJsonValue json = ApiClient::extractJson(QString::fromUtf8(answer));
    if (!json.isArray())
        return 0;
    qint64 count = 0;
    const QJsonArray elements = json.toArray();
    for (const QJsonValue &element : elements) {
        // One element that is not an object voids the whole answer, even after matches:
        // [{"id_movie":5},5] gives 0 for film 5.
        if (!element.isObject())
            return 0;
        // A missing key yields an undefined value, which reads as 0 and so matches film 0. For a
        // repeated key the object keeps the last value.
        if (JsonRead::wholeNumber(element.toObject().value(QLatin1String("id_movie"))) == movieId)
            ++count;
    }
    return count;
}

// Random answers shaped like the service's, with the odd forms the reading rule must survive.
class AnswerMaker
{
public:
    // A fixed seed repeats the same draws, so a failing answer can be met again.
    explicit AnswerMaker(quint32 seed)
        : m_random(seed)
    { }

    QByteArray answer()
    {
        QByteArray text = pick({"", "<br />\n<b>Warning</b>: x<br />\n", " \r\n"});
        text += '[' + space();
        // Gives 0 to 5 elements, so empty arrays occur as well.
        const int elements = bounded(6);
        for (int i = 0; i < elements; ++i) {
            if (i > 0)
                text += ',' + space();
            text += element() + space();
        }
        return text + ']' + pick({"", "\n", "<!-- end -->"});
    }

    // A slice of a valid answer, usually no longer valid.
    QByteArray damaged()
    {
        const QByteArray whole = answer();
        // The length runs from 0 to size - 1, so at least one byte is lost. If only the trailing
        // text is cut, the array stays valid. The limit is never 0, as an answer has at least its
        // two brackets.
        return whole.left(bounded(static_cast<int>(whole.size())));
    }

private:
    int bounded(int limit) { return static_cast<int>(m_random.bounded(limit)); }
    QByteArray pick(std::initializer_list<const char *> choices)
    {
        // Each entry is equally likely, so repeating one raises its weight: space() returns
        // nothing in two draws out of five.
        return QByteArray(*(choices.begin() + bounded(static_cast<int>(choices.size()))));
    }
    QByteArray space() { return pick({"", "", " ", "\n  ", "\t"}); }

    QByteArray element()
    {
        // About one element in forty is not an object, which must bring the whole count to 0.
        if (bounded(40) == 0)
            return pick({"7", "\"7\"", "null", "[]", "[{\"id_movie\":7}]"});
        QList<QByteArray> members;
        members.append("\"id\":" + QByteArray::number(bounded(1000)));
        members.append("\"date\":"
                       + pick({"\"2024-05-01 10:00:00\"", "\"a \\\"quoted\\\" \\\\ text\"", "null",
                               "\"\\u00e9t\\u00e9\""}));
        // The nested id_movie members are decoys: only the element's own key may count.
        members.append("\"duree\":"
                       + pick({"12", "12.5", "-0", "1e3", "[1,{\"id_movie\":7}]",
                               "{\"id_movie\":7}", "true"}));
        // One element in ten gets the key twice, about 9% lack it and the remaining 81% have it
        // once.
        const int movies = bounded(10) == 0 ? 2 : (bounded(10) == 0 ? 0 : 1);
        for (int i = 0; i < movies; ++i)
            members.append(pick({"\"id_movie\":", "\"id\\u005fmovie\":"}) + movieValue());
        // Shuffling moves id_movie before or after the decoys and changes which of two repeated
        // keys comes last.
        std::shuffle(members.begin(), members.end(), m_random);
        return '{' + space() + members.join(',' + space()) + space() + '}';
    }

    QByteArray movieValue()
    {
        // Plain 7 is listed three times so that matches stay frequent. The last number is one
        // above the qint64 maximum.
        return pick({"7", "7", "7", "8", "-7", "0", "\"7\"", "\" 7 \"", "\"+7\"", "\"7a\"",
                     "\"\\u0037\"", "\"\"", "null", "true", "{\"id_movie\":7}", "[7]",
                     "9223372036854775807", "-9223372036854775808", "9223372036854775808"});
    }

    QRandomGenerator m_random;
};

} // namespace

class TestMovieStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsOneFilm_data();
    void countsOneFilm();
    void agreesWithTheDocumentReading();
    void countsAnswersOfTheService();
};

void TestMovieStatistics::countsOneFilm_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("movieId");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("integers") << QByteArray(
        R"([{"id":1,"id_movie":42},{"id":2,"id_movie":7},{"id":3,"id_movie":42}])")
                              << qint64(42) << qint64(2);
    QTest::newRow("text forms of the id")
        << QByteArray(R"([{"id_movie":"42"},{"id_movie":" 42 "},{"id_movie":"+42"},)"
                      R"({"id_movie":"4\u0032"},{"id_movie":"42a"},{"id_movie":"0x2A"}])")
        << qint64(42) << qint64(4);
    QTest::newRow("a real is not a whole number")
        << QByteArray(R"([{"id_movie":42.0},{"id_movie":4.2e1},{"id_movie":42}])") << qint64(42)
        << qint64(1);
    // A brace and escaped quotes inside a string must not end the object, and in "\\" the second
    // backslash does not escape the closing quote. The key is id_movie with its underscore
    // escaped.
    QTest::newRow("escaped key and quotes in other values")
        << QByteArray(R"([{"date":"a \"}\" b","id\u005fmovie":42,"x":"\\"}])") << qint64(42)
        << qint64(1);
    QTest::newRow("only the element's own key counts")
        << QByteArray(R"([{"x":{"id_movie":42},"y":[{"id_movie":42}],"id_movie":1}])") << qint64(42)
        << qint64(0);
    QTest::newRow("a repeated key counts with its last value")
        << QByteArray(R"([{"id_movie":42,"id_movie":7},{"id_movie":7,"id_movie":42}])")
        << qint64(42) << qint64(1);
    // Looking for film 0 makes all four elements match.
    QTest::newRow("missing, null and other types read as 0")
        << QByteArray(R"([{"id":1},{"id_movie":null},{"id_movie":true},{"id_movie":[42]}])")
        << qint64(0) << qint64(4);
    // Only the first value counts. Wrapping would turn 9223372036854775808 into the minimum, and
    // clamping would do the same to -9223372036854775809.
    QTest::newRow("64-bit limits")
        << QByteArray(R"([{"id_movie":-9223372036854775808},{"id_movie":9223372036854775808},)"
                      R"({"id_movie":-9223372036854775809}])")
        << std::numeric_limits<qint64>::min() << qint64(1);
    QTest::newRow("behind a PHP warning")
        << QByteArray("<br />\n<b>Warning</b>: Undefined variable $x<br />\n[{\"id_movie\":5}]\n")
        << qint64(5) << qint64(1);
    QTest::newRow("an element that is not an object")
        << QByteArray(R"([{"id_movie":5},5])") << qint64(5) << qint64(0);
    QTest::newRow("an object answer")
        << QByteArray(R"({"message":[{"id_movie":5}]})") << qint64(5) << qint64(0);
    QTest::newRow("a missing comma")
        << QByteArray(R"([{"id_movie":5} {"id_movie":5}])") << qint64(5) << qint64(0);
    QTest::newRow("a trailing comma")
        << QByteArray(R"([{"id_movie":5},])") << qint64(5) << qint64(0);
    QTest::newRow("an unterminated string")
        << QByteArray(R"([{"id_movie":5,"x":"]"])") << qint64(5) << qint64(0);
    QTest::newRow("no JSON at all") << QByteArray("Service indisponible") << qint64(0) << qint64(0);
    QTest::newRow("an empty array") << QByteArray("[]") << qint64(0) << qint64(0);

    // As deep as the client's documents go, and one level more.
    const auto nested = [](int depth) {
        // The outer array and the object take two levels, so depth 1024 needs 1022 inner arrays.
        return "[{\"x\":" + QByteArray(depth - 2, '[') + QByteArray(depth - 2, ']')
            + ",\"id_movie\":1}]";
    };
    QTest::newRow("1024 levels") << nested(1024) << qint64(1) << qint64(1);
    QTest::newRow("1025 levels") << nested(1025) << qint64(1) << qint64(0);
}

void TestMovieStatistics::countsOneFilm()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, movieId);
    QFETCH(qint64, expected);
    QCOMPARE(MovieStatistics::count(answer, movieId), expected);
}

void TestMovieStatistics::agreesWithTheDocumentReading()
{
    AnswerMaker maker(20240501);
    for (int i = 0; i < 4000; ++i) {
        // Every fourth answer is cut short: 1000 of the 4000.
        const QByteArray answer = i % 4 == 3 ? maker.damaged() : maker.answer();
        // Film 7 is the id the generator favours; 0 is what missing and unreadable ids read as, so
        // it exposes differences in that fallback.
        for (const qint64 movieId : {qint64(7), qint64(0)}) {
            QVERIFY2(MovieStatistics::count(answer, movieId) == referenceCount(answer, movieId),
                     answer.constData());
        }
    }
}

void TestMovieStatistics::countsAnswersOfTheService()
{
    QByteArray likes = "<br />\n<b>Warning</b>: x<br />\n[";
    // The ids cycle through 0 to 49, so each film gets 20000 / 50 = 400 likes, film 12 included.
    for (int i = 0; i < 20000; ++i)
        likes += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i)
            + R"(,"rate":5,"id_movie":)" + QByteArray::number(i % 50) + R"(,"id_compte":3})";
    likes += ']';

    TestSupport::RecordingServer server;
    server.answer(u"getLikesData"_qs, likes);
    // A failed request must end as a count of 0.
    server.answer(u"getViewsData"_qs, "<h1>Erreur interne</h1>", 500);
    TestSupport::TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    MovieService &movies = test.context().movieService();

    // waitFor() runs an event loop until the coroutine finishes, which lets the local server
    // answer meanwhile.
    QCOMPARE(QCoro::waitFor(movies.countLikes(12)), qint64(400));
    QCOMPARE(QCoro::waitFor(movies.countViews(12)), qint64(0));
}

// No window is involved, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestMovieStatistics)
#include "tst_movie_statistics.moc"
