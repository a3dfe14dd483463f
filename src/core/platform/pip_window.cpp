#include "pip_window.h"

#include <QGuiApplication>
#include <QScreen>

QPoint PipWindow::cornerPosition(QSize window, QRect primaryDisplay)
{
    return {primaryDisplay.x() + primaryDisplay.width() - window.width() - rightMargin,
            primaryDisplay.y() + primaryDisplay.height() - window.height() - bottomMargin};
}

void PipWindow::begin(QWindow *window)
{
    m_window = window;
    if (!m_window)
        return;
    // A full-screen window cannot shrink: it goes back to its normal form first.
    if (m_window->visibility() == QWindow::FullScreen
        || m_window->visibility() == QWindow::Maximized)
        m_window->showNormal();
    m_savedSize = m_window->size();
    m_savedPosition = m_window->position();
    m_changed = true;
    m_window->setFlag(Qt::FramelessWindowHint, true);
    m_window->setFlag(Qt::WindowStaysOnTopHint, true);
    m_window->setMinimumSize(pipMinimumSize);
}

void PipWindow::shrink()
{
    if (m_window)
        m_window->resize(pipSize);
}

void PipWindow::moveToCorner()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!m_window || !primary)
        return;
    m_window->setPosition(cornerPosition(m_window->size(), primary->geometry()));
}

void PipWindow::restore()
{
    m_changed = false;
    if (!m_window)
        return;
    m_window->setFlag(Qt::WindowStaysOnTopHint, false);
    m_window->setFlag(Qt::FramelessWindowHint, false);
    m_window->setMinimumSize(normalMinimumSize);
    // One request for size and place: a move alone would send the size the window had before.
    const QSize size = m_savedSize.value_or(fallbackSize);
    if (m_savedPosition)
        m_window->setGeometry(QRect(*m_savedPosition, size));
    else
        m_window->resize(size);
}
