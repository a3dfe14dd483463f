#include "window_placement.h"

#include <QTest>

using WindowPlacement::centredPosition;
using WindowPlacement::DisplayArea;

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centres_data()
    {
        QTest::addColumn<QList<DisplayArea>>("displays");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("expected");

        // A 1920x1080 primary display with a 40-pixel panel on top, and a 2560x1440 display to
        // its right whose visible area is the whole screen.
        const DisplayArea left {QSize(1920, 1080), QRect(0, 40, 1920, 1040)};
        const DisplayArea right {QSize(2560, 1440), QRect(1920, 0, 2560, 1440)};
        const QList<DisplayArea> two {left, right};

        QTest::newRow("pointer on the primary display")
            << two << 0 << QPoint(100, 500) << QPoint(320, 160);
        QTest::newRow("pointer on the second display")
            << two << 0 << QPoint(3000, 700) << QPoint(1920 + 640, 320);
        QTest::newRow("pointer outside every display uses the primary")
            << two << 0 << QPoint(-500, -500) << QPoint(320, 160);
        QTest::newRow("primary listed second")
            << QList<DisplayArea> {right, left} << 1 << QPoint(99999, 0) << QPoint(320, 160);
        // The containment rectangle starts at the visible position and has the full size, so the
        // lowest 40 rows of the primary display's rectangle belong to nobody's visible area.
        QTest::newRow("pointer below the visible area but inside the extended rectangle")
            << two << 1 << QPoint(10, 1100) << QPoint(320, 160);
        QTest::newRow("no visible area known: full size from the origin")
            << QList<DisplayArea> {DisplayArea {QSize(1280, 800), std::nullopt}} << 0
            << QPoint(5, 5) << QPoint(0, 0);
        QTest::newRow("display smaller than the window")
            << QList<DisplayArea> {DisplayArea {QSize(1024, 768), QRect(0, 0, 1024, 768)}} << 0
            << QPoint(5, 5) << QPoint(-128, -16);
    }

    void centres()
    {
        QFETCH(QList<DisplayArea>, displays);
        QFETCH(int, primary);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, expected);
        QCOMPARE(centredPosition(QSize(1280, 800), displays, primary, pointer), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
