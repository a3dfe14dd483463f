#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <optional>

// Turns the one application window into a small always-on-top picture-in-picture window and
// back. The steps are separate because the player screen waits between them, so that the window
// manager has settled each one before the next.
class PipWindow
{
public:
    static constexpr QSize pipSize {320, 180};
    static constexpr QSize pipMinimumSize {100, 56};
    static constexpr QSize normalMinimumSize {800, 600};
    static constexpr QSize fallbackSize {1280, 800};
    static constexpr int rightMargin = 24;
    static constexpr int bottomMargin = 56;

    // 24 px from the right edge and 56 px from the bottom edge of the primary display.
    [[nodiscard]] static QPoint cornerPosition(QSize window, QRect primaryDisplay);

    // Saves the window's size and position, then drops its title bar, keeps it on top and lets it
    // shrink. The later steps act on that same window, whatever happens to the screen's own
    // link to it meanwhile.
    void begin(QWindow *window);
    void shrink();
    // Moves the window to the corner of the primary display; stays put when it cannot tell.
    void moveToCorner();
    // Title bar, normal minimum size, and the saved size (1280 x 800 when none) and position.
    void restore();

    // Between begin() and restore(): the window is not in its normal form.
    [[nodiscard]] bool isChanged() const { return m_changed; }

private:
    QPointer<QWindow> m_window;
    std::optional<QSize> m_savedSize;
    std::optional<QPoint> m_savedPosition;
    bool m_changed = false;
};
