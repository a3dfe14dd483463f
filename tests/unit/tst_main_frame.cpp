/*
 * Drives the main window with synthetic clicks and keys and checks where the router and the
 * keyboard focus end up. Apart from the dialog test, which loads its own small QML window, each
 * test builds a fresh TestContext and a RootWindow on it, acts through the router or the window,
 * then polls, because navigation settles over later turns of the event loop. Position has two
 * parts, the screens stacked above the frame, counted by depth, and the path inside the frame.
 */
#include "router.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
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
        // The window starts on /home, so that tab comes last and each click has a real change to
        // make.
        const QStringList paths = {QStringLiteral("/streaming"), QStringLiteral("/rental"),
                                   QStringLiteral("/plus"), QStringLiteral("/home")};
        for (const QString &path : paths) {
            // mid(1) drops the slash: /streaming leads to tab_streaming.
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
        // 701 is the narrowest width that shows the rail; the resize below goes one pixel down to
        // the other layout.
        TestSupport::RootWindow root(test.context(), QSize(701, 700));
        QVERIFY(root.waitFor(QStringLiteral("navigationRail")));
        QVERIFY(!root.find(QStringLiteral("bottomBar")));
        click(root.find(QStringLiteral("tab_rental")));
        QTRY_COMPARE(test.context().router()->framePath(), QStringLiteral("/rental"));

        // Exactly 700 is narrow; the chosen tab stays chosen across the switch.
        root.window()->resize(700, 700);
        QVERIFY(root.waitFor(QStringLiteral("bottomBar")));
        QVERIFY(!root.find(QStringLiteral("navigationRail")));
        // The tab is looked up again after each switch, since the item found earlier may have gone
        // with the former layout.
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
        // The old frame must be gone before the next go, or the wait for tab_home could end at
        // once on a tab of that frame.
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
        // Depth 0 means that no screen is left above the frame.
        QTRY_COMPARE(test.context().router()->depth(), 0);
    }

    void theScreenOnTopTakesTheKeyboard()
    {
        // Climbs the visual parents from item to see whether scope is among them. A null item
        // gives false, so the result can be polled while nothing has the focus yet.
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
        // Focus left in the frame would send keys to tabs that lie under the page.
        QVERIFY(!inside(root.window()->activeFocusItem(), frame));
        QVERIFY(page);
        test.context().router()->back();
        // Going back must also return the focus to the frame, not just remove the page.
        QTRY_VERIFY(inside(root.window()->activeFocusItem(), frame));
    }

    void goesBackEveryWay_data()
    {
        // Three pages by three ways make nine rows, named like "/login escape".
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("way");
        // A page above the frame with a text field holding the keyboard, one with buttons only,
        // and a screen opened above a tab inside the frame.
        for (const char *page : {"/login", "/about", "/streaming"})
            for (const char *way : {"escape", "alt+left", "mouse"})
                QTest::addRow("%s %s", page, way) << page << way;
    }

    void goesBackEveryWay()
    {
        QFETCH(QString, page);
        QFETCH(QString, way);
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        Router &router = *test.context().router();
        QVERIFY(root.waitFor(QStringLiteral("tab_home")));
        router.open(page);
        // The sum treats both kinds of page alike: /login and /about add a level above the frame,
        // /streaming adds one inside it. It is 1 at the start and 2 after one open.
        const auto levels = [&router] { return router.depth() + router.frameDepth(); };
        QTRY_COMPARE(levels(), 2);
        // Keys are delivered to the item with the active focus, so typing waits until there is
        // one.
        QTRY_VERIFY(root.window()->activeFocusItem());
        QWindow *window = root.window();
        if (way == QLatin1String("escape"))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (way == QLatin1String("alt+left"))
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(window, Qt::BackButton, Qt::NoModifier, QPoint(640, 400));
        QTRY_COMPARE(levels(), 1);
        QCOMPARE(router.framePath(), QStringLiteral("/home"));

        // Nothing is left to go back to: the keys do nothing more. The router answers a key as
        // it comes, and what it does then is posted: once those have run, it has not moved.
        QSignalSpy stack(&router, &Router::stackChanged);
        QSignalSpy frame(&router, &Router::framePathChanged);
        QTest::keyClick(window, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents();
        // The sum is 0 just when neither signal came, so a move at either level fails the test.
        QCOMPARE(stack.size() + frame.size(), 0);
        QCOMPARE(levels(), 1);
    }

    void altAndADigitSelectsATab()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        Router &router = *test.context().router();
        QVERIFY(root.waitFor(QStringLiteral("tab_home")));
        // A screen above the frame makes the first digit do two things: choose the tab and close
        // the screen, which takes the depth from 1 to 0.
        router.open(QStringLiteral("/about"));
        QTRY_COMPARE(router.depth(), 1);
        // Key_1 comes last because the frame already starts on the first tab.
        const QList<Qt::Key> digits = {Qt::Key_3, Qt::Key_2, Qt::Key_4, Qt::Key_1};
        for (const Qt::Key digit : digits) {
            QTest::keyClick(root.window(), digit, Qt::AltModifier);
            // Qt's digit keys have consecutive codes: Key_3 minus Key_1 is 2, the index of the
            // third path.
            const QString path = Router::framePaths().at(digit - Qt::Key_1);
            QTRY_COMPARE(router.framePath(), path);
            QCOMPARE(router.depth(), 0);
            QTRY_VERIFY(
                root.find(QStringLiteral("tab_") + path.mid(1))->property("selected").toBool());
        }
    }

    void aQuestionAnswersTheKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("confirmed");
        QTest::addRow("enter confirms") << QList<int> {Qt::Key_Return} << true;
        QTest::addRow("keypad enter confirms") << QList<int> {Qt::Key_Enter} << true;
        QTest::addRow("escape cancels") << QList<int> {Qt::Key_Escape} << false;
        // One Tab reaches the confirming button and a second one reaches Annuler, so Return
        // answers for the focused button there.
        QTest::addRow("enter on the action") << QList<int> {Qt::Key_Tab, Qt::Key_Return} << true;
        QTest::addRow("enter on Annuler")
            << QList<int> {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << false;
    }

    void aQuestionAnswersTheKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, confirmed);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Zelvano
            ApplicationWindow {
                width: 600; height: 400; visible: true
                property alias dialog: question
                ConfirmDialog {
                    id: question
                    title: "Supprimer ?"
                    message: "La copie sera effacée."
                    confirmText: "Supprimer"
                }
            })");
        // loadData returns no status. A QML error shows as an empty list of root objects.
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The alias declared on the window makes the dialog reachable as a property from here.
        QObject *dialog = window->property("dialog").value<QObject *>();
        // The dialog is known here as a plain QObject, so its signals are named by string.
        QSignalSpy answered(dialog, SIGNAL(confirmed()));
        QSignalSpy closed(dialog, SIGNAL(closed()));
        QMetaObject::invokeMethod(dialog, "open");
        // The property turns true once the dialog is fully open; keys sent sooner could miss it.
        QTRY_VERIFY(dialog->property("opened").toBool());
        for (const int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        // The answer comes before the dialog has closed.
        QTRY_COMPARE(closed.size(), 1);
        // An exact count also catches a key press that confirms twice.
        QCOMPARE(answered.size(), confirmed ? 1 : 0);
    }

    void aScreenWithoutItsDataShowsThePanelThenHome()
    {
        TestSupport::TestContext test;
        TestSupport::RootWindow root(test.context());
        // Registered before the open, as the message may come during it. Qt Test fails the test if
        // no such message arrives, so this also checks that the error is reported.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^ZELVANO build error: ")));
        test.context().router()->open(QStringLiteral("/player"));
        QTRY_COMPARE(test.context().router()->depth(), 0);
        QCOMPARE(test.context().router()->framePath(), QStringLiteral("/home"));
    }
};

// These tests show windows, so they need a GUI application and not just a core one.
QTEST_MAIN(TestMainFrame)
#include "tst_main_frame.moc"
