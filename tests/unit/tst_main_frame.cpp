#include "router.h"
#include "test_support.h"

#include <QTest>

using TestSupport::click;

class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksThroughTheFourTabs()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        QVERIFY(root.waitFor(QStringLiteral("navigationRail")));
        const QStringList paths = {QStringLiteral("/streaming"), QStringLiteral("/rental"),
                                   QStringLiteral("/plus"), QStringLiteral("/home")};
        for (const QString &path : paths) {
            QQuickItem *tab = root.find(QStringLiteral("tab_") + path.mid(1));
            QVERIFY2(tab, qPrintable(path));
            click(tab);
            QTRY_COMPARE(test.context().router()->framePath(), path);
            QCOMPARE(tab->property("selected").toBool(), true);
        }
    }

    void railAboveSevenHundredPixels()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context(), QSize(701, 700));
        QVERIFY(root.waitFor(QStringLiteral("navigationRail")));
        QVERIFY(!root.find(QStringLiteral("bottomBar")));
        click(root.find(QStringLiteral("tab_rental")));
        QTRY_COMPARE(test.context().router()->framePath(), QStringLiteral("/rental"));

        // Exactly 700 is narrow; the chosen tab stays chosen across the switch.
        root.window()->resize(700, 700);
        QVERIFY(root.waitFor(QStringLiteral("bottomBar")));
        QVERIFY(!root.find(QStringLiteral("navigationRail")));
        QVERIFY(root.find(QStringLiteral("tab_rental"))->property("selected").toBool());
        root.window()->resize(1280, 800);
        QVERIFY(root.waitFor(QStringLiteral("navigationRail")));
        QVERIFY(root.find(QStringLiteral("tab_rental"))->property("selected").toBool());
    }

    void theMarkedTabFollowsTheFramePath()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        click(root.waitFor(QStringLiteral("tab_plus")));
        QTRY_COMPARE(test.context().router()->framePath(), QStringLiteral("/plus"));
        // A sign-in ends with a go to "/home" from a screen above the frame.
        test.context().router()->go(QStringLiteral("/login"));
        QTRY_VERIFY(!root.find(QStringLiteral("mainScaffold")));
        test.context().router()->go(QStringLiteral("/home"));
        QVERIFY(root.waitFor(QStringLiteral("tab_home")));
        QTRY_VERIFY(root.find(QStringLiteral("tab_home"))->property("selected").toBool());
        QVERIFY(!root.find(QStringLiteral("tab_plus"))->property("selected").toBool());
    }

    void unknownPathOffersAWayHome()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        test.context().router()->open(QStringLiteral("/nulle-part"));
        QQuickItem *home = root.waitFor(QStringLiteral("homeButton"));
        QVERIFY(home);
        QVERIFY(TestSupport::visibleTexts(root.window()->contentItem())
                    .contains(QStringLiteral("Cette page n'existe pas.")));
        click(home);
        QTRY_COMPARE(test.context().router()->depth(), 0);
    }

    void theScreenOnTopTakesTheKeyboard()
    {
        const auto inside = [](QQuickItem *item, const QQuickItem *scope) {
            for (; item; item = item->parentItem())
                if (item == scope)
                    return true;
            return false;
        };
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        QQuickItem *frame = root.waitFor(QStringLiteral("mainScaffold"));
        QVERIFY(frame);
        test.context().router()->open(QStringLiteral("/nulle-part"));
        QQuickItem *page = root.waitFor(QStringLiteral("homeButton"))->parentItem();
        QTRY_VERIFY(root.window()->activeFocusItem());
        QVERIFY(!inside(root.window()->activeFocusItem(), frame));
        QVERIFY(page);
        test.context().router()->back();
        QTRY_VERIFY(inside(root.window()->activeFocusItem(), frame));
    }

    void aScreenWithoutItsDataShowsThePanelThenHome()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^ZELVANO build error: ")));
        test.context().router()->open(QStringLiteral("/player"));
        QTRY_COMPARE(test.context().router()->depth(), 0);
        QCOMPARE(test.context().router()->framePath(), QStringLiteral("/home"));
    }
};

QTEST_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
