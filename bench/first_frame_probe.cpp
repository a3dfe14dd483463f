// A Qt generic plugin that the start-up benchmark loads into the program it times, through the
// environment (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS), so that the program itself is timed
// unchanged. It writes one line to standard error, "first-frame <steady clock, ns>", when the
// program's window has swapped its first frame; with "zelvanofirstframe:home", its first frame
// showing the home screen with the catalogue: the featured carousel and the three rows filled
// (their posters may still be loading).

#include <QGenericPlugin>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// How far the home screen has come, from one walk of a window's items.
struct HomeParts
{
    bool body = false;
    bool carousel = false;
    int filledRows = 0;

    [[nodiscard]] bool complete() const { return body && carousel && filledRows == 3; }
};

void look(QQuickItem *item, HomeParts &parts)
{
    if (!item->isVisible())
        return;
    const QString &name = item->objectName();
    if (name == QLatin1String("homeBody"))
        parts.body = true;
    else if (name == QLatin1String("carouselView"))
        parts.carousel = item->property("count").toInt() > 0;
    else if (name == QLatin1String("movieRow") && item->property("count").toInt() > 0)
        ++parts.filledRows;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        look(child, parts);
}

bool homeShown(QQuickItem *root)
{
    HomeParts parts;
    look(root, parts);
    return parts.complete();
}

class FirstFrameProbe : public QObject
{
public:
    explicit FirstFrameProbe(bool home)
        : m_home(home)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first event a Qt Quick window receives, before it ever renders.
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            qApp->removeEventFilter(this);
            watch(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QQuickWindow *window)
    {
        // Both run where the scene graph renders; the items are read while the GUI thread waits
        // for the synchronisation, and the frame synchronised is the next one swapped.
        connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this, window] {
                if (!m_synced)
                    m_synced = !m_home || homeShown(window->contentItem());
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (!m_synced || m_reported.exchange(true))
                    return;
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(
                    stderr, "first-frame %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stderr);
            },
            Qt::DirectConnection);
    }

    const bool m_home;
    std::atomic<bool> m_synced {false};
    std::atomic<bool> m_reported {false};
};

} // namespace

class FirstFrameProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_frame_probe.json")

public:
    QObject *create(const QString &key, const QString &what) override
    {
        if (key != QLatin1String("zelvanofirstframe"))
            return nullptr;
        return new FirstFrameProbe(what == QLatin1String("home"));
    }
};

#include "first_frame_probe.moc"
