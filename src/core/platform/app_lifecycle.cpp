/*
 * Turns the visibility changes of one window into paused() and resumed(), emitted only when the
 * background state flips: going from minimised to hidden emits nothing.
 */
#include "app_lifecycle.h"

bool AppLifecycle::isBackground(QWindow::Visibility visibility)
{
    return visibility == QWindow::Minimized || visibility == QWindow::Hidden;
}

void AppLifecycle::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_connection);
    m_window = window;
    if (!window)
        return;
    m_connection = connect(window, &QWindow::visibilityChanged, this, &AppLifecycle::update);
    // Taken over silently: a window already minimised here emits no paused().
    m_background = isBackground(window->visibility());
}

void AppLifecycle::update(QWindow::Visibility visibility)
{
    const bool background = isBackground(visibility);
    if (background == m_background)
        return;
    m_background = background;
    if (background)
        Q_EMIT paused();
    else
        Q_EMIT resumed();
}
