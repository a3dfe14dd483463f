/*
 * Checks, from tables of inputs, which texts JsonReader accepts, how Movie::fromJson() turns JSON
 * members into fields, and what a Movie derives from those fields. Everything runs in memory,
 * without a server or replies to wait for. The decoding tests go through decode(), which joins the
 * reader and the film, while the tests of derived values construct a Movie directly so that they
 * do not depend on decoding. Qt Test runs each slot once for every row of the "_data" slot that
 * bears its name.
 */
#include "json_reader.h"
#include "movie.h"

#include <QTest>

namespace {

// Gives a film only when both steps succeed: a film already read is discarded if finish() then
// rejects the text. The caller cannot tell the two kinds of failure apart.
std::optional<Movie> decode(const QByteArray &json)
{
    JsonReader reader(json);
    auto movie = Movie::fromJson(reader);
    return reader.finish() ? movie : std::nullopt;
}

// The constructor takes its fields by position. Only the type and the forfait matter to the
// predicates, so the rest are placeholders, empty or zero.
Movie withTypeAndForfait(const QString &type, const QString &forfait)
{
    return Movie(1, QStringLiteral("T"), type, {}, {}, {}, {}, {}, 0.0, forfait, {}, {}, {});
}

} // namespace

class TestMovie : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerAcceptsOnlyJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("empty containers") << QByteArray(" [ {} , [ ] ] ") << true;
        QTest::newRow("numbers") << QByteArray("[-0, 1e5, 1E+2, 0.5e-3, -12]") << true;
        QTest::newRow("escapes") << QByteArray("[\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9\"]")
                                 << true;
        // Half of a surrogate pair is still correct JSON grammar, so the reader must not refuse
        // it.
        QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800x"])") << true;
        QTest::newRow("trailing comma in array") << QByteArray("[1,]") << false;
        QTest::newRow("trailing comma in object") << QByteArray(R"({"a":1,})") << false;
        QTest::newRow("leading zero") << QByteArray("[01]") << false;
        QTest::newRow("bare fraction") << QByteArray("[.5]") << false;
        QTest::newRow("no fraction digits") << QByteArray("[1.]") << false;
        // A raw byte 0x01 inside the text, not an escape: JSON allows control characters only in
        // escaped form.
        QTest::newRow("control character in text") << QByteArray("[\"a\x01\"]") << false;
        QTest::newRow("unknown escape") << QByteArray(R"(["\q"])") << false;
        QTest::newRow("short literal") << QByteArray("[tru]") << false;
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})") << false;
        QTest::newRow("missing comma") << QByteArray("[1 2]") << false;
        // The object is closed but the array around it is not.
        QTest::newRow("unterminated") << QByteArray(R"([{"a":"b"})") << false;
        QTest::newRow("two values") << QByteArray("[1] [2]") << false;
        // The brackets balance, so only the depth of 600 can be the reason for refusal.
        QTest::newRow("deep nesting") << QByteArray(600, '[') + QByteArray(600, ']') << false;
    }

    void readerAcceptsOnlyJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, wellFormed);
        JsonReader reader(json);
        // The result is read from finish() alone, which covers both a fault met while skipping and
        // text left over. For "[1] [2]", skip() passes the first array and finish() refuses the
        // second.
        reader.skip();
        QCOMPARE(reader.finish(), wellFormed);
    }

    void decodesEachMemberIntoItsField()
    {
        // Each member has a distinct value, apart from short texts, so a value put in the wrong
        // field shows up. "saison" is a number here but is kept as text, and the unknown "extra"
        // must be passed over with all it contains.
        const auto movie = decode(R"({"id": 3, "title": "Tilaï", "type": "Série", "saison": 1,
            "episode": "2", "auteur": "Idrissa Ouédraogo", "synopsis": "S", "categorie": "Drame",
            "prix": 1500, "forfait": "Location 48h", "filename": "tilai.m3u8",
            "annonce": "tilai.mp4", "image": "tilai.jpg", "extra": {"ignored": [1, 2]}})");
        QVERIFY(movie);
        const Movie expected(
            3, QStringLiteral("Tilaï"), QStringLiteral("Série"), QStringLiteral("1"),
            QStringLiteral("2"), QStringLiteral("Idrissa Ouédraogo"), QStringLiteral("S"),
            QStringLiteral("Drame"), 1500.0, QStringLiteral("Location 48h"),
            QStringLiteral("tilai.m3u8"), QStringLiteral("tilai.mp4"), QStringLiteral("tilai.jpg"));
        QCOMPARE(*movie, expected);
        QVERIFY(movie->isValid());
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("saison");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<double>("prix");

        // A row for a film that can be read. Members missing from the JSON are expected as empty
        // text or zero, and QString compares an empty text equal to a null one.
        const auto row = [](const char *name, const char *json, qint64 id, const char *title,
                            const char *saison, const char *episode, double prix) {
            QTest::newRow(name) << QByteArray(json) << true << id << QString::fromUtf8(title)
                                << QString::fromUtf8(saison) << QString::fromUtf8(episode) << prix;
        };
        // Every column must be filled even here, but the test stops after "readable", so the other
        // values are never compared.
        const auto unreadable = [](const char *name, const char *json) {
            QTest::newRow(name) << QByteArray(json) << false << qint64(0) << QString() << QString()
                                << QString() << 0.0;
        };
        row("numbers given as text", R"({"id": "17", "title": "A", "prix": "1500"})", 17, "A", "",
            "", 1500);
        row("integer id", R"({"id": 17})", 17, "", "", "", 0);
        row("id with sign and blanks", R"({"id": " -3 "})", -3, "", "", "", 0);
        // An id must be written as an integer. A real is not rounded or cut, even when it is
        // whole, and gives 0 without making the film unreadable.
        row("real id", R"({"id": 17.0})", 0, "", "", "", 0);
        row("real id as text", R"({"id": "17.0"})", 0, "", "", "", 0);
        row("fractional id", R"({"id": 42.5})", 0, "", "", "", 0);
        row("id with letters", R"({"id": "42a"})", 0, "", "", "", 0);
        row("null id", R"({"id": null})", 0, "", "", "", 0);
        row("missing id", R"({})", 0, "", "", "", 0);
        row("boolean id", R"({"id": true})", 0, "", "", "", 0);
        row("integer season, text episode", R"({"saison": 2, "episode": "3"})", 0, "", "2", "3", 0);
        // A real keeps its mark when it becomes text: 2.0 stays "2.0", and 1e2 is written out as
        // "100.0".
        row("real season keeps its decimal", R"({"saison": 2.0, "episode": 1e2})", 0, "", "2.0",
            "100.0", 0);
        row("reals written shortest", R"({"saison": 2.50, "episode": 1.5e-7})", 0, "", "2.5",
            "1.5e-7", 0);
        // The integer is above the largest qint64, so it is expected in the form of a real, with
        // the shortest digits that identify the double. At 1e21 the exponent form is used instead.
        row("large real", R"({"saison": 1e21, "episode": 12345678901234567890})", 0, "", "1e+21",
            "12345678901234567000.0", 0);
        row("season of other types", R"({"saison": true, "episode": [1, 2]})", 0, "", "true",
            "[1, 2]", 0);
        row("null season", R"({"saison": null, "episode": null})", 0, "", "", "", 0);
        row("real price", R"({"prix": 2500.5})", 0, "", "", "", 2500.5);
        row("price text with decimals", R"({"prix": " 2500.50 "})", 0, "", "", "", 2500.5);
        row("price text not a number", R"({"prix": "gratuit"})", 0, "", "", "", 0);
        // "inf" is a text that number parsers often accept, yet the price must stay finite, so it
        // counts as 0.
        row("price text not finite", R"({"prix": "inf"})", 0, "", "", "", 0);
        row("null title and type", R"({"title": null, "type": null})", 0, "", "", "", 0);
        row("escaped key and text", R"({"ti\u0074le": "\u00c9t\u00e9 \ud83c\udfac"})", 0, "Été 🎬",
            "", "", 0);
        // The number in the first title does no harm because a later title replaces it. The
        // reverse order, further down, makes the film unreadable.
        row("last of two titles counts", R"({"title": 5, "title": "B"})", 0, "B", "", "", 0);
        // Title, image and forfait are not converted from other types as the season and the
        // episode are: a wrong type makes the whole film unreadable.
        unreadable("title holding a number", R"({"id": 1, "title": 12})");
        unreadable("title holding a boolean", R"({"title": false})");
        unreadable("image holding an array", R"({"image": ["a.jpg"]})");
        unreadable("forfait holding an object", R"({"forfait": {"name": "PREMIUM"}})");
        unreadable("a later title holding a number", R"({"title": "B", "title": 5})");
        unreadable("not an object", R"(["id", 1])");
    }

    void readingRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const auto movie = decode(json);
        // Compared before the early return, so a film that should have been readable fails here
        // and does not slip through.
        QCOMPARE(movie.has_value(), readable);
        if (!movie)
            return;
        QTEST(movie->id(), "id");
        QTEST(movie->title(), "title");
        QTEST(movie->saison(), "saison");
        QTEST(movie->episode(), "episode");
        QTEST(movie->prix(), "prix");
        // No row gives a type other than null, so it must be empty for every readable film.
        QCOMPARE(movie->type(), QString());
    }

    void predicates_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("forfait");
        // Expected flags, in the order serie, film, rental, premium, classic, free.
        QTest::addColumn<QString>("flags");

        const auto row = [](const char *type, const char *forfait, const char *flags) {
            QTest::addRow("%s | %s", type, forfait)
                << QString::fromUtf8(type) << QString::fromUtf8(forfait)
                << QString::fromUtf8(flags);
        };
        // The type is compared as a whole, ignoring case and with or without the accent. Plurals
        // and surrounding blanks are not matched.
        row("SÉRIE", "", "S.....");
        row("Serie", "", "S.....");
        row("série", "", "S.....");
        row("Séries", "", "......");
        row("série ", "", "......");
        row(" Série", "", "......");
        row("Film", "", ".F....");
        row("FILM", "", ".F....");
        row("Films", "", "......");
        row("Film ", "", "......");
        row("", "", "......");
        row("Film", "Abonnement PREMIUM", ".F.P..");
        // PREMIUM and CLASSIQUE count only in capitals, while rental and free are found in either
        // case.
        row("Film", "premium", ".F....");
        row("Film", "Location 48h", ".FR...");
        row("Film", "LOCATION", ".FR...");
        row("Film", "GRATUIT", ".F...G");
        row("Film", "Essai gratuit", ".F...G");
        row("Film", "CLASSIQUE", ".F..C.");
        row("Film", "Classique", ".F....");
        // The forfait is searched for each word separately, so one film can carry several flags.
        row("Film", "Abonnement PREMIUM et CLASSIQUE", ".F.PC.");
        row("Film", "LOCATION CLASSIQUE", ".FR.C.");
    }

    void predicates()
    {
        QFETCH(QString, type);
        QFETCH(QString, forfait);
        QFETCH(QString, flags);
        const Movie movie = withTypeAndForfait(type, forfait);
        // One letter per flag at a fixed place, so a failed comparison shows which predicate
        // differs. The first operand is made a QString because adding bare char16_t values would
        // add their codes.
        const QString actual = QString(movie.isSerie() ? u'S' : u'.')
            + (movie.isFilm() ? u'F' : u'.') + (movie.isRental() ? u'R' : u'.')
            + (movie.isPremium() ? u'P' : u'.') + (movie.isClassic() ? u'C' : u'.')
            + (movie.isFree() ? u'G' : u'.');
        QCOMPARE(actual, flags);
    }

    void seasonAndEpisodeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("digits") << QStringLiteral("10") << qint64(10);
        QTest::newRow("blanks") << QStringLiteral(" 9 ") << qint64(9);
        // Only integer text counts as a number. A season sent as the real 2.0 is kept as "2.0", so
        // its season number is 0.
        QTest::newRow("real text") << QStringLiteral("2.0") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("words") << QStringLiteral("Saison 1") << qint64(0);
    }

    void seasonAndEpisodeNumbers()
    {
        QFETCH(QString, text);
        // The same text serves as season and episode, so both must follow the same rule.
        const Movie movie(1, {}, {}, text, text, {}, {}, {}, 0.0, {}, {}, {}, {});
        QTEST(movie.seasonNumber(), "number");
        QTEST(movie.episodeNumber(), "number");
    }
};

QTEST_GUILESS_MAIN(TestMovie)
#include "tst_movie.moc"
