#include "pip_window.h"

#include "preference_store.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <cmath>

namespace {

constexpr std::array cornerNames {"top-left", "top-right", "bottom-left", "bottom-right"};

int heightFor(int width)
{
    return int(std::lround(width * 9.0 / 16.0));
}

int widthFor(int height)
{
    return int(std::lround(height * 16.0 / 9.0));
}

} // namespace

PipWindow::PipWindow(PreferenceStore *store)
    : m_store(store)
{ }

QPoint PipWindow::cornerPosition(QSize window, QRect display, Corner corner)
{
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    return {left ? display.x() + sideMargin
                 : display.x() + display.width() - window.width() - sideMargin,
            top ? display.y() + edgeMargin
                : display.y() + display.height() - window.height() - edgeMargin};
}

PipWindow::Corner PipWindow::nearestCorner(QRect window, QRect display)
{
    // Twice the middles, so that odd sizes compare exactly.
    const QPoint middle = window.topLeft() * 2 + QPoint(window.width(), window.height());
    const QPoint displayMiddle = display.topLeft() * 2 + QPoint(display.width(), display.height());
    const bool left = middle.x() < displayMiddle.x();
    if (middle.y() < displayMiddle.y())
        return left ? Corner::TopLeft : Corner::TopRight;
    return left ? Corner::BottomLeft : Corner::BottomRight;
}

QSize PipWindow::keepShape(QSize size, QSize before)
{
    const int widthChange = std::abs(size.width() - before.width()) * 9;
    const int heightChange = std::abs(size.height() - before.height()) * 16;
    if (widthChange >= heightChange)
        return {size.width(), heightFor(size.width())};
    return {widthFor(size.height()), size.height()};
}

bool PipWindow::clientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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
    m_shape = QSize();
    m_changed = true;
    m_window->setFlag(Qt::FramelessWindowHint, true);
    // Not asked where it cannot be had: the window does not claim what the desktop will not do.
    m_window->setFlag(Qt::WindowStaysOnTopHint, clientPlacesWindows());
    m_window->setMinimumSize(pipMinimumSize);
}

void PipWindow::shrink()
{
    if (!m_window)
        return;
    m_shape = keptSize();
    m_window->resize(m_shape);
    // Both sides of one resize have changed by the time a queued call runs.
    const auto hold = [this] { holdShape(); };
    m_widthWatch = QObject::connect(m_window, &QWindow::widthChanged, &m_watcher, hold,
                                    Qt::QueuedConnection);
    m_heightWatch = QObject::connect(m_window, &QWindow::heightChanged, &m_watcher, hold,
                                     Qt::QueuedConnection);
}

void PipWindow::holdShape()
{
    if (!m_window || !m_changed || m_window->size() == m_shape)
        return;
    const QSize shaped = keepShape(m_window->size(), m_shape);
    m_shape = shaped;
    if (m_window->size() != shaped)
        m_window->resize(shaped);
}

void PipWindow::moveToCorner()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!m_window || !primary || !clientPlacesWindows())
        return;
    m_window->setPosition(cornerPosition(m_window->size(), primary->geometry(), keptCorner()));
}

void PipWindow::restore()
{
    QObject::disconnect(m_widthWatch);
    QObject::disconnect(m_heightWatch);
    if (m_window && m_changed)
        keep();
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

QSize PipWindow::keptSize() const
{
    qint64 width = pipSize.width();
    if (m_store) {
        const auto kept = m_store->readInt(QString::fromLatin1(widthKey));
        if (kept.ok() && kept.value())
            width = *kept.value();
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    const qint64 widest = primary ? primary->geometry().width() - 2 * sideMargin : width;
    width = qBound<qint64>(pipMinimumSize.width(), width,
                           qMax<qint64>(pipMinimumSize.width(), widest));
    return {int(width), heightFor(int(width))};
}

PipWindow::Corner PipWindow::keptCorner() const
{
    if (!m_store)
        return Corner::BottomRight;
    const auto kept = m_store->readText(QString::fromLatin1(cornerKey));
    if (!kept.ok() || !kept.value())
        return Corner::BottomRight;
    for (std::size_t i = 0; i < cornerNames.size(); ++i) {
        if (*kept.value() == QLatin1String(cornerNames.at(i)))
            return Corner(i);
    }
    return Corner::BottomRight;
}

void PipWindow::keep()
{
    // Nothing to keep from a window left before it shrank. A preference that cannot be written
    // costs only the size and corner of the next time.
    if (!m_store || !m_shape.isValid())
        return;
    m_store->writeInt(QString::fromLatin1(widthKey), m_shape.width());
    // Where the compositor places the window, the client cannot tell which corner it is in.
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary && clientPlacesWindows()) {
        const Corner corner = nearestCorner(m_window->geometry(), primary->geometry());
        m_store->writeText(QString::fromLatin1(cornerKey),
                           QString::fromLatin1(cornerNames.at(std::size_t(corner))));
    }
}
