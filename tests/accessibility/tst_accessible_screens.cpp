// Every screen as a screen reader meets it, signed out and signed in: each control the keyboard
// can reach or a reader can press has a name, and so does each picture shown.
#include "app_context.h"
#include "auth_notifier.h"
#include "await_task.h"
#include "movie.h"
#include "movies_provider.h"
#include "router.h"
#include "test_support.h"

#include <QAccessible>
#include <QTest>

#include <algorithm>

namespace {

// The panels a screen shows while its lists are on their way.
const QStringList loadingPanels = {QStringLiteral("listLoading"), QStringLiteral("homeLoading"),
                                   QStringLiteral("historyLoading")};

// Where an element sits: its role, its object's class and name, and those of the objects
// above it that have a name.
QString describe(QAccessibleInterface *element)
{
    QStringList where;
    for (QObject *object = element->object(); object; object = object->parent())
        if (!object->objectName().isEmpty())
            where.prepend(object->objectName());
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::fromLatin1(qAccessibleRoleString(element->role())),
             element->object() ? QString::fromLatin1(element->object()->metaObject()->className())
                               : QStringLiteral("?"),
             where.join(QLatin1Char('/')));
}

// The shown elements under `element` that a reader cannot name although it can reach or press
// them, or that are pictures with no description; `reached` counts the ones it can reach.
void collectNameless(QAccessibleInterface *element, QStringList &nameless, int &reached)
{
    if (!element || element->state().invisible)
        return;
    const bool reachable = element->state().focusable
        || (element->actionInterface()
            && element->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
    const bool picture = element->role() == QAccessible::Graphic;
    // Qt blanks the name of a field that hides its text, whatever it was given: such a field
    // is told by its description.
    const QString name = element->text(element->state().passwordEdit ? QAccessible::Description
                                                                     : QAccessible::Name);
    if ((reachable || picture) && name.trimmed().isEmpty())
        nameless.append(describe(element));
    reached += reachable ? 1 : 0;
    for (int i = 0; i < element->childCount(); ++i)
        collectNameless(element->child(i), nameless, reached);
}

} // namespace

class TestAccessibleScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<TestSupport::LocalServiceWindow>();
        QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    }

    void signedOut_data()
    {
        screens({"/home", "/streaming", "/rental", "/plus", "/login", "/register",
                 "/forgot-password", "/free", "/rental-catalog", "/subscription", "/events",
                 "/about", "/nulle-part", "film"});
    }
    void signedOut() { walk(); }

    void signedIn_data()
    {
        screens({"/home", "/rental", "/plus", "/profile", "/my-tickets", "/notifications",
                 "/downloads", "/plan-selection", "/upgrade", "/events", "film"});
    }
    void signedIn()
    {
        if (!m_app->context().auth()->state().isConnected())
            QVERIFY(TestSupport::awaitTask(m_app->context().auth()->login("demo", "demo123")));
        walk();
    }

private:
    static void screens(std::initializer_list<const char *> paths)
    {
        QTest::addColumn<QString>("path");
        for (const char *path : paths)
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void walk()
    {
        QFETCH(QString, path);
        Router &router = *m_app->context().router();
        router.go(QStringLiteral("/home"));
        if (path == QLatin1String("film")) {
            AsyncProvider *films = m_app->context().allMoviesProvider();
            films->watch();
            QTRY_VERIFY_WITH_TIMEOUT(films->hasValue(), 60000);
            router.openMovie(films->value().toList().constFirst().value<Movie>());
        } else if (Router::framePaths().contains(path)) {
            router.go(path);
        } else {
            router.open(path);
        }
        settle();
        // The screen is looked at once its lists have come from the service.
        const auto loading = [this] {
            QQuickItem *content = m_app->root().window()->contentItem();
            return std::any_of(loadingPanels.cbegin(), loadingPanels.cend(),
                               [content](const QString &name) {
                                   return !TestSupport::findAll(content, name).isEmpty();
                               });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), 60000);
        settle();
        TestSupport::saveShot(m_app->root().window(),
                              QStringLiteral("%1-%2.png")
                                  .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                       QString(path).remove(QLatin1Char('/'))));
        QStringList nameless;
        int reached = 0;
        // A screen whose lists are still being read shows texts that are not filled in yet.
        const auto look = [&] {
            nameless.clear();
            reached = 0;
            collectNameless(QAccessible::queryAccessibleInterface(m_app->root().window()), nameless,
                            reached);
            return nameless.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(look(), qPrintable(nameless.join(QLatin1Char('\n'))), 60000);
        // Every screen has a way back or its tabs.
        QVERIFY2(reached >= 2, qPrintable(QString::number(reached)));
    }

    void settle()
    {
        for (const QString &name : {QStringLiteral("rootStack"), QStringLiteral("frameContent")}) {
            QQuickItem *stack = m_app->root().find(name);
            if (stack)
                QTRY_VERIFY(!stack->property("busy").toBool());
        }
    }

    std::unique_ptr<TestSupport::LocalServiceWindow> m_app;
};

QTEST_MAIN(TestAccessibleScreens)
#include "tst_accessible_screens.moc"
