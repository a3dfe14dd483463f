#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Movie;
class QQmlEngine;
class QJSEngine;

// What a route expects as route data.
enum class RouteData {
    None,
    Movie,
    Playback, // a Movie (its stream) or a PlaybackSource (an offline copy, a downloaded file)
    EventItem,
    PaymentMap,
    SeriesSeasons,
    SeriesEpisodes,
    Annonce
};

struct RouteDefinition
{
    QString pattern; // "/movie/:id"
    QString screen; // QML file under qml/, "screens/home/HomeScreen.qml"
    bool inFrame = false;
    RouteData data = RouteData::None;
};

// One screen on a stack: where it comes from and what it was given.
class RouteEntry
{
    Q_GADGET
    QML_VALUE_TYPE(routeEntry)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QUrl source MEMBER source CONSTANT)
    Q_PROPERTY(QVariant data MEMBER data CONSTANT)
    Q_PROPERTY(QString buildError MEMBER buildError CONSTANT)

public:
    QString path;
    QUrl source;
    QVariant data;
    // Set when the screen cannot be built from what it was given: the entry shows the
    // build-error panel instead.
    QString buildError;
};

// The route table, the root stack (screens above the frame) and the frame's own stack (tab
// screens opened above one another inside the frame), with the verbs open (push), go (replace
// the stack) and back. QML mirrors the stacks through the signals; the stacks themselves live
// here so that navigation can be tested without a window.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString framePath READ framePath NOTIFY framePathChanged)
    Q_PROPERTY(QStringList frameStack READ frameStack NOTIFY framePathChanged)
    Q_PROPERTY(int frameDepth READ frameDepth NOTIFY framePathChanged)
    Q_PROPERTY(bool frameShown READ frameShown NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY stackChanged)
    Q_PROPERTY(QStringList framePaths READ tabPaths CONSTANT)

public:
    explicit Router(QObject *parent);

    static Router *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static const QList<RouteDefinition> &routes();
    // The frame's tabs, in order.
    [[nodiscard]] static const QStringList &framePaths();

    [[nodiscard]] QStringList tabPaths() const { return framePaths(); }
    // The QML file of a frame path's screen, relative to the module's qml folder.
    Q_INVOKABLE [[nodiscard]] static QString frameScreen(const QString &path);

    Q_INVOKABLE void open(const QString &path, const QVariant &data = {});
    Q_INVOKABLE void go(const QString &path, const QVariant &data = {});
    Q_INVOKABLE bool back();

    // A film's details: "/movie/<id>" with the record as route data.
    void openMovie(const Movie &movie);
    // A series' seasons: its title (the representative's), episodes and representative.
    void openSeries(const Movie &representative, const QList<Movie> &episodes);

    // Reports a part of a screen that failed to be built: logs it and returns home once,
    // however many parts fail before the next frame.
    Q_INVOKABLE void reportBuildError(const QString &failure, const QString &trace = {});

    // The screen shown in the frame: the top of the frame's stack.
    [[nodiscard]] QString framePath() const { return m_frameStack.constLast(); }
    // The frame's paths from the tab at the bottom to the screen shown.
    [[nodiscard]] const QStringList &frameStack() const { return m_frameStack; }
    [[nodiscard]] int frameDepth() const { return static_cast<int>(m_frameStack.size()); }
    [[nodiscard]] bool frameShown() const { return m_frameShown; }
    [[nodiscard]] int depth() const { return static_cast<int>(m_stack.size()); }
    [[nodiscard]] QString currentPath() const;
    [[nodiscard]] const QList<RouteEntry> &stack() const { return m_stack; }
    [[nodiscard]] bool returnHomePending() const { return m_returnHomePending; }

    // The window whose next frame ends a pending return home.
    void setWindow(QQuickWindow *window) { m_window = window; }

    // The definition matching a path (query and fragment ignored), or null.
    [[nodiscard]] static const RouteDefinition *match(const QString &path);
    // Why the data cannot build that route's screen, or empty when it can.
    [[nodiscard]] static QString checkData(RouteData kind, const QVariant &data);

Q_SIGNALS:
    void framePathChanged();
    void stackChanged();
    // For the QML stack views.
    void pushed(const RouteEntry &entry);
    void popped();
    // The root stack now holds the frame only, or `entry` only when it is not a frame path.
    void reset(bool frame, const RouteEntry &entry);
    // For the frame's stack view: a screen opened above the frame's current one, the top one
    // gone, the whole stack replaced by `frameStack`.
    void framePushed(const QString &path);
    void framePopped();
    void frameReset();
    void buildErrorReported(const QString &failure);

private:
    [[nodiscard]] RouteEntry makeEntry(const QString &path, const QVariant &data) const;
    void resetFrame(const QString &path);

    QStringList m_frameStack = {QStringLiteral("/home")};
    bool m_frameShown = true;
    QList<RouteEntry> m_stack; // screens above the frame, or the one screen that replaced it
    bool m_returnHomePending = false;
    QPointer<QQuickWindow> m_window;
};

Q_DECLARE_METATYPE(RouteEntry)
