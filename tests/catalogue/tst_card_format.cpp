/*
 * Pins down what a movie card shows and how large its poster is decoded: amounts in FCFA and
 * dollars, the plan badge, the price line of rentals, the decode scale and the decode size. In the
 * table-driven tests a _data slot fills the rows, and the slot of the same name runs once per row.
 * The scales used in the size table (1, 1.5 and 2) are among those the scale table gives out, so
 * the two together cover the way from screen ratio to pixel size.
 */
#include "image_decode.h"
#include "money_format.h"
#include "movie_card_format.h"

#include <QTest>

#include <limits>

namespace {

// Movie takes its values by position: the price is the ninth argument and the forfait the tenth.
// Only these two vary between the calls.
Movie withForfaitAndPrice(const QString &forfait, double prix)
{
    return Movie(1, QStringLiteral("T"), QStringLiteral("Film"), {}, {}, {}, {}, {}, prix, forfait,
                 {}, {}, {});
}

} // namespace

class TestCardFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("fcfa");
        QTest::addColumn<QString>("withDollars");
        // The dollar figures fit 600 FCFA to the dollar with two decimals: 2000 / 600 = 3.33.
        QTest::newRow("whole") << 2000.0 << "2000 FCFA"
                               << "2000 FCFA · $3.33";
        QTest::newRow("zero") << 0.0 << "0 FCFA"
                              << "0 FCFA · $0.00";
        QTest::newRow("half rounds up") << 1499.5 << "1500 FCFA"
                                        << "1500 FCFA · $2.50";
        // 2.5 tells this rounding from round-half-to-even, which would give 2; 1499.5 above
        // becomes 1500 under both.
        QTest::newRow("half of an even number rounds up") << 2.5 << "3 FCFA"
                                                          << "3 FCFA · $0.00";
        QTest::newRow("below half") << 2500.4 << "2500 FCFA"
                                    << "2500 FCFA · $4.17";
        QTest::newRow("negative half rounds away from zero") << -2.5 << "-3 FCFA"
                                                             << "-3 FCFA · $0.00";
        // A negative amount that rounds to zero must lose its minus sign, in FCFA here and in
        // dollars in the row above too.
        QTest::newRow("small negative") << -0.4 << "0 FCFA"
                                        << "0 FCFA · $0.00";
        // The digits are written out in full; QString::number() with its default precision of six
        // would give 1.23457e+06.
        QTest::newRow("no thousands separator") << 1234567.0 << "1234567 FCFA"
                                                << "1234567 FCFA · $2057.61";
    }

    void amounts()
    {
        QFETCH(double, amount);
        // QTEST looks the expected value up by column name, which is why only the input is
        // fetched.
        QTEST(MoneyFormat::fcfa(amount), "fcfa");
        QTEST(MoneyFormat::fcfaWithDollars(amount), "withDollars");
    }

    void planBadges_data()
    {
        QTest::addColumn<QString>("forfait");
        QTest::addColumn<PlanBadge>("badge");
        const PlanBadge premium {true, "PREMIUM", QColor(0xFFFFD700), "workspace_premium"};
        const PlanBadge classic {true, "CLASSIQUE", QColor(0xFFB3B3B3), "star_outline"};
        QTest::newRow("premium") << "Abonnement PREMIUM" << premium;
        // PREMIUM wins when both words occur, so it has to be looked for before CLASSIQUE.
        QTest::newRow("both words") << "Abonnement PREMIUM et CLASSIQUE" << premium;
        QTest::newRow("classic") << "CLASSIQUE" << classic;
        QTest::newRow("rental with classic") << "Location CLASSIQUE" << classic;
        // The plan words match in capitals only; a default PlanBadge is what a forfait without
        // them gets.
        QTest::newRow("small letters") << "premium classique" << PlanBadge();
        QTest::newRow("free") << "Gratuit" << PlanBadge();
        QTest::newRow("plain rental") << "Location 48h" << PlanBadge();
        QTest::newRow("empty") << "" << PlanBadge();
    }

    void planBadges()
    {
        QFETCH(QString, forfait);
        QFETCH(PlanBadge, badge);
        const PlanBadge built = MovieCardFormat::buildPlanBadge(forfait);
        QCOMPARE(built.shown, badge.shown);
        QCOMPARE(built.label, badge.label);
        QCOMPARE(built.color, badge.color);
        QCOMPARE(built.icon, badge.icon);
    }

    void priceLineOnlyForRentals()
    {
        // The price line depends on the rental word and the badge on the plan word, so "Location
        // CLASSIQUE" gets both.
        QCOMPARE(MovieCardFormat::priceLine(withForfaitAndPrice("Location CLASSIQUE", 1499.5)),
                 QStringLiteral("1500 FCFA · $2.50"));
        // Unlike the plan words, the rental word is accepted in two spellings, and a price of zero
        // still gives a line.
        QCOMPARE(MovieCardFormat::priceLine(withForfaitAndPrice("LOCATION", 0)),
                 QStringLiteral("0 FCFA · $0.00"));
        QCOMPARE(MovieCardFormat::priceLine(withForfaitAndPrice("Abonnement PREMIUM", 2000)),
                 QString());
    }

    // Pictures follow the screen's pixel ratio: a desktop screen at 1 decodes what it shows, a 2x
    // screen twice as many pixels each way; ratios in between round up to the next half.
    void decodeScales_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("scale");
        // The scale never falls below 1 in this table, so a ratio of 0 cannot shrink the decoded
        // picture to nothing.
        QTest::newRow("no screen yet") << qreal(0) << qreal(1);
        QTest::newRow("below 1") << qreal(0.5) << qreal(1);
        QTest::newRow("desktop") << qreal(1) << qreal(1);
        // Worked in halves: 1.1 * 2 = 2.2, rounded up to 3, gives 1.5.
        QTest::newRow("just above 1") << qreal(1.1) << qreal(1.5);
        QTest::newRow("125 %") << qreal(1.25) << qreal(1.5);
        QTest::newRow("150 %") << qreal(1.5) << qreal(1.5);
        QTest::newRow("175 %") << qreal(1.75) << qreal(2);
        QTest::newRow("HiDPI") << qreal(2) << qreal(2);
        QTest::newRow("3x") << qreal(3) << qreal(3);
    }

    void decodeScales()
    {
        QFETCH(qreal, ratio);
        QTEST(ImageDecode::scale(ratio), "scale");
    }

    void posterDecodeSizes_data()
    {
        const qreal infinite = std::numeric_limits<qreal>::infinity();
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("cellWidth");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("home row card")
            << qreal(120) << qreal(180) << qreal(120) << qreal(1) << QSize(120, 180);
        QTest::newRow("home row card, 1.5")
            << qreal(120) << qreal(180) << qreal(120) << qreal(1.5) << QSize(180, 270);
        QTest::newRow("home row card, HiDPI")
            << qreal(120) << qreal(180) << qreal(120) << qreal(2) << QSize(240, 360);
        // The poster keeps its shape in the cell: its width rounded up to a step of 40 pixels.
        QTest::newRow("grid cell")
            << infinite << qreal(290) << qreal(186) << qreal(1) << QSize(200, 312);
        // A width already on a step stays as it is. In the row above, 186 goes up to 200 and the
        // height follows: 290 * 200 / 186 = 311.8, so 312.
        QTest::newRow("grid cell on a step")
            << infinite << qreal(300) << qreal(200) << qreal(1) << QSize(200, 300);
        QTest::newRow("grid cell, HiDPI")
            << infinite << qreal(290) << qreal(186) << qreal(2) << QSize(400, 624);
        // A cell width of 0 has no shape to keep. The expected QSize() is the invalid size, -1 by
        // -1, which differs from 0 by 0.
        QTest::newRow("grid cell not laid out yet")
            << infinite << qreal(290) << qreal(0) << qreal(1) << QSize();
        // With no bound in either direction the size falls back to 120 by 180 times the scale,
        // even though the cell width is 0.
        QTest::newRow("unbounded both ways")
            << infinite << infinite << qreal(0) << qreal(1) << QSize(120, 180);
        QTest::newRow("unbounded both ways, HiDPI")
            << infinite << infinite << qreal(0) << qreal(2) << QSize(240, 360);
        // A bounded width is not raised to a step of 40: 90.5 * 2 gives 181, not 240.
        QTest::newRow("fractional width, HiDPI")
            << qreal(90.5) << qreal(120) << qreal(90.5) << qreal(2) << QSize(181, 240);
        // Fractions of a pixel are rounded after scaling: 90.5 * 1.5 = 135.75, so 136.
        QTest::newRow("fractional width, 1.5")
            << qreal(90.5) << qreal(120) << qreal(90.5) << qreal(1.5) << QSize(136, 180);
    }

    void posterDecodeSizes()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, cellWidth);
        QFETCH(qreal, scale);
        QTEST(MovieCardFormat::posterDecodeSize(width, height, cellWidth, scale), "size");
    }
};

QTEST_GUILESS_MAIN(TestCardFormat)
#include "tst_card_format.moc"
