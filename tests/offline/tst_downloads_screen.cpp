/*
 * Drives the downloads screen in a real window: files are put on disk, buttons are clicked, and
 * the outcome is read from the visible texts, the folder and the router's stack. open() prepares
 * the folder, the context and the window in that order, then showDownloads() brings the screen up
 * over home. A test that has left the screen calls showDownloads() again to come back. The listing
 * and naming rules are checked without a window, on the controller's static functions.
 */
#include "downloads_screen_controller.h"
#include "playback_source.h"
#include "router.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes an empty file, or empties one already there. A failed QVERIFY2 returns from this helper
// only: the test is marked failed but its caller carries on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

class TestDownloadsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyTheFolderOwnVideos();
    void showsUnderscoresAsSpaces();
    void deletesOnlyOnConfirmationAndRefreshes();
    void withoutFolderShowsTheEmptyState();
    void playHandsThePlayerTheFileItself();

private:
    // The screen opened on a documents folder whose "zelvano_downloads" holds `files`.
    struct Opened
    {
        // Members are destroyed in reverse order, so the window goes before the context it was
        // built on, and the folder is removed last.
        QTemporaryDir documents;
        std::unique_ptr<TestSupport::TestContext> context;
        std::unique_ptr<TestSupport::RootWindow> window;
        [[nodiscard]] QString folder() const { return documents.filePath("zelvano_downloads"); }
    };
    static std::unique_ptr<Opened> open(const QStringList &files);
    // Opens the screen again over the home frame and waits until it takes clicks.
    static void showDownloads(Opened &opened);
};

std::unique_ptr<TestDownloadsScreen::Opened> TestDownloadsScreen::open(const QStringList &files)
{
    auto opened = std::make_unique<Opened>();
    // An empty list leaves the folder itself uncreated, which is the case
    // withoutFolderShowsTheEmptyState() needs.
    if (!files.isEmpty())
        QDir().mkpath(opened->folder());
    for (const QString &name : files)
        touch(opened->folder() + '/' + name);
    opened->context = std::make_unique<TestSupport::TestContext>(
        AppContext::Options {.documentsDir = opened->documents.path()});
    opened->window = std::make_unique<TestSupport::RootWindow>(opened->context->context());
    showDownloads(*opened);
    return opened;
}

void TestDownloadsScreen::showDownloads(Opened &opened)
{
    Router &router = *opened.context->context().router();
    // A route that could not be built sends the application home at its next frame.
    if (!QTest::qWaitFor([&] { return !router.returnHomePending(); }, TestSupport::eventTimeoutMs))
        qFatal("the return home did not happen");
    // Coming from another screen such as the player, going home first brings the stack back to one
    // entry, so that opening the downloads makes the depth of 2 awaited below.
    if (router.currentPath() != QLatin1String("/home"))
        router.go("/home");
    router.open("/downloads");
    // The stack ignores clicks while its push transition runs.
    QQuickItem *stack = opened.window->find("rootStack");
    // qFatal ends the run here, where a QVERIFY would only leave this helper and let the test
    // click on a screen that is not ready.
    if (!QTest::qWaitFor(
            [&] {
                return stack && stack->property("depth").toInt() == 2
                    && !stack->property("busy").toBool();
            },
            TestSupport::eventTimeoutMs))
        qFatal("the downloads screen did not open");
}

void TestDownloadsScreen::listsOnlyTheFolderOwnVideos()
{
    QTemporaryDir dir;
    // The extension is matched by case, so D.MP4 and e.Mkv stay out, and it must come last, which
    // excludes g.mp4.txt. A directory named folder.mp4 is no video, and sub is not searched.
    for (const char *name :
         {"a.mp4", "b.mkv", "c.avi", "D.MP4", "e.Mkv", "f.ts", "g.mp4.txt", "playlist.m3u8"})
        touch(dir.filePath(name));
    QDir(dir.path()).mkpath("sub");
    QDir(dir.path()).mkpath("folder.mp4");
    touch(dir.filePath("sub/h.mp4"));

    const auto videos = DownloadsScreenController::listVideos(dir.path());
    QVERIFY(videos);
    QCOMPARE(*videos,
             (QStringList {dir.filePath("a.mp4"), dir.filePath("b.mkv"), dir.filePath("c.avi")}));
    // A missing folder gives no list at all, which is not the same answer as an empty list.
    QVERIFY(!DownloadsScreenController::listVideos(dir.filePath("absent")));
}

void TestDownloadsScreen::showsUnderscoresAsSpaces()
{
    QCOMPARE(DownloadsScreenController::fileName("/home/awa/Documents/zelvano_downloads/"
                                                 "La_Noire_de_1966.mp4"),
             QStringLiteral("La Noire de 1966.mp4"));
    // Each underscore becomes one space, in the extension too, and nothing is trimmed: the two
    // leading ones and the last one remain as spaces.
    QCOMPARE(DownloadsScreenController::fileName("/d/__x_.my_ext_"),
             QStringLiteral("  x .my ext "));
}

void TestDownloadsScreen::deletesOnlyOnConfirmationAndRefreshes()
{
    const auto screen = open({"Sarraounia_1986.mp4", "Yeelen.mkv", "notes.txt"});
    TestSupport::RootWindow &window = *screen->window;
    QVERIFY(window.waitFor("downloadCard"));
    QCOMPARE(TestSupport::findAll(window.window()->contentItem(), "downloadName").size(), 2);
    const QStringList texts = TestSupport::visibleTexts(window.window()->contentItem());
    QVERIFY(texts.contains("Mes Téléchargements"));
    QVERIFY(texts.contains("Sarraounia 1986.mp4"));
    QVERIFY(texts.contains("Yeelen.mkv"));
    QVERIFY(!texts.contains("notes.txt"));

    auto *dialog = window.window()->findChild<QObject *>("deleteDialog");
    QVERIFY(dialog);
    // Looks the buttons up again at each call, because the cards change after a deletion. It
    // returns once the dialog reports itself opened, so the next click finds its buttons ready.
    const auto askToDelete = [&](int card) {
        TestSupport::click(
            TestSupport::findAll(window.window()->contentItem(), "deleteButton").at(card));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Supprimer le fichier"));
    };

    // Card 1 is Yeelen.mkv, listed after Sarraounia_1986.mp4.
    askToDelete(1);
    TestSupport::click(window.find("dialogCancel"));
    // A popup stays visible while it closes, so this wait keeps the next click from landing on a
    // dialog that is still leaving.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(QFile::exists(screen->folder() + "/Yeelen.mkv"));

    askToDelete(1);
    TestSupport::click(window.find("dialogConfirm"));
    QTRY_COMPARE(TestSupport::findAll(window.window()->contentItem(), "downloadCard").size(), 1);
    QVERIFY(!QFile::exists(screen->folder() + "/Yeelen.mkv"));
    QVERIFY(QFile::exists(screen->folder() + "/Sarraounia_1986.mp4"));
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // One card is left, so Sarraounia_1986.mp4 is now at 0.
    askToDelete(0);
    TestSupport::click(window.find("dialogConfirm"));
    QVERIFY(window.waitFor("emptyState"));
    const QStringList empty = TestSupport::visibleTexts(window.window()->contentItem());
    QVERIFY(empty.contains("Aucun téléchargement"));
    QVERIFY(empty.contains("Les films téléchargés apparaîtront ici"));

    // A file put there meanwhile shows after a refresh.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    touch(screen->folder() + "/Tabou.avi");
    TestSupport::click(window.find("refreshButton"));
    QVERIFY(window.waitFor("downloadCard"));
    QVERIFY(TestSupport::visibleTexts(window.window()->contentItem()).contains("Tabou.avi"));
}

void TestDownloadsScreen::withoutFolderShowsTheEmptyState()
{
    const auto screen = open({});
    QVERIFY(screen->window->waitFor("emptyState"));
    QVERIFY(!screen->window->find("downloadCard"));
}

void TestDownloadsScreen::playHandsThePlayerTheFileItself()
{
    const auto screen = open({"Le_Mandat.mp4", "Xala.mkv"});
    TestSupport::RootWindow &window = *screen->window;
    QVERIFY(window.waitFor("downloadCard"));
    // A reference to the router's own list, not a copy: constLast() has to show the route pushed
    // by the latest click.
    const QList<RouteEntry> &stack = screen->context->context().router()->stack();

    // Each file goes to the player under its own path: that is what its resume position is kept
    // under, and a file outside the catalogue sends no view report.
    for (int card : {0, 1}) {
        const QString path = screen->folder() + (card == 0 ? "/Le_Mandat.mp4" : "/Xala.mkv");
        TestSupport::click(
            TestSupport::findAll(window.window()->contentItem(), "playButton").at(card));
        // Checked without waiting, so the click must have pushed the route by the time it returns.
        QCOMPARE(stack.constLast().path, QStringLiteral("/player"));
        const auto source = stack.constLast().data.value<PlaybackSource>();
        QCOMPARE(source.kind(), PlaybackSource::Kind::DownloadedFile);
        // The address keeps the underscores of the real file name, while the title below has them
        // as spaces.
        QCOMPARE(source.address(), path);
        QCOMPARE(source.movie().id(), 0);
        QCOMPARE(source.movie().title(), card == 0 ? "Le Mandat.mp4" : "Xala.mkv");
        // Leaves the player by way of home and opens the list again, so that the next card can be
        // clicked.
        showDownloads(*screen);
    }
}

QTEST_MAIN(TestDownloadsScreen)
#include "tst_downloads_screen.moc"
