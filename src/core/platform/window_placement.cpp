/*
 * Sizes, centres and raises the main window. currentDisplays reduces Qt's screens to plain sizes
 * and rectangles, centredPosition does its arithmetic on those values alone, and
 * applyMainWindowOptions feeds the one into the other.
 */
#include "window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace WindowPlacement {

QPoint centredPosition(QSize window, const QList<DisplayArea> &displays, qsizetype primaryIndex,
                       QPoint pointer)
{
    if (displays.isEmpty())
        return {};
    const auto visibleOrigin = [](const DisplayArea &display) {
        return display.available ? display.available->topLeft() : QPoint(0, 0);
    };
    const DisplayArea *chosen = nullptr;
    for (const DisplayArea &display : displays) {
        if (QRect(visibleOrigin(display), display.size).contains(pointer)) {
            chosen = &display;
            break;
        }
    }
    // The clamp turns an index of -1, or one past the end, into a real display; the list is known
    // not to be empty here.
    if (!chosen)
        chosen = &displays.at(qBound<qsizetype>(0, primaryIndex, displays.size() - 1));
    const QSize area = chosen->available ? chosen->available->size() : chosen->size;
    const QPoint origin = visibleOrigin(*chosen);
    // A 1280 x 800 window on a visible area of 1920 x 1040 starting at (0, 40) lands at (320,
    // 160). A window larger than the area gets a negative offset and overhangs both sides equally.
    return {origin.x() + (area.width() - window.width()) / 2,
            origin.y() + (area.height() - window.height()) / 2};
}

QList<DisplayArea> currentDisplays(qsizetype *primaryIndex)
{
    QList<DisplayArea> displays;
    const QList<QScreen *> screens = QGuiApplication::screens();
    *primaryIndex = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        if (screen == QGuiApplication::primaryScreen())
            *primaryIndex = i;
        displays.append(DisplayArea {screen->geometry().size(), screen->availableGeometry()});
    }
    return displays;
}

void applyMainWindowOptions(QWindow &window)
{
    window.setFlag(Qt::FramelessWindowHint, false);
    window.setWindowStates(Qt::WindowNoState);
    window.resize(1280, 800);
    qsizetype primary = 0;
    const QList<DisplayArea> displays = currentDisplays(&primary);
    // The resize has to come before this, because the centring reads the window's size.
    window.setPosition(centredPosition(window.size(), displays, primary, QCursor::pos()));
    window.setMinimumSize(QSize(800, 600));
    window.setTitle(QStringLiteral("ZELVANO"));
}

void bringForward(QWindow &window)
{
    if (window.windowState() & Qt::WindowMinimized)
        window.showNormal();
    else
        window.show();
    window.raise();
    window.requestActivate();
}

} // namespace WindowPlacement
