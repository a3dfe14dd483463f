#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <optional>

class PreferenceStore;

// Turns the one application window into a small always-on-top picture-in-picture window and
// back. The steps are separate because the player screen waits between them, so that the window
// manager has settled each one before the next. The small window keeps the picture's 16:9 shape
// when the viewer resizes it, and its size and corner are kept in the preferences for the next
// time. Sizes and places are logical pixels: the window is as large on a screen at twice the
// pixel ratio, and as sharp.
class PipWindow
{
public:
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    static constexpr QSize pipSize {320, 180};
    static constexpr QSize pipMinimumSize {100, 56};
    static constexpr QSize normalMinimumSize {800, 600};
    static constexpr QSize fallbackSize {1280, 800};
    // From the left or right edge, and from the top or bottom edge.
    static constexpr int sideMargin = 24;
    static constexpr int edgeMargin = 56;
    static constexpr auto widthKey = "pip_width";
    static constexpr auto cornerKey = "pip_corner";

    // Without a store, nothing is kept between openings.
    explicit PipWindow(PreferenceStore *store = nullptr);
    PipWindow(const PipWindow &) = delete;
    PipWindow &operator=(const PipWindow &) = delete;

    // `corner` of `display`, 24 px from its side and 56 px from its top or bottom edge.
    [[nodiscard]] static QPoint cornerPosition(QSize window, QRect display,
                                               Corner corner = Corner::BottomRight);
    // The corner of `display` the middle of `window` is nearest to.
    [[nodiscard]] static Corner nearestCorner(QRect window, QRect display);
    // `size` brought back to 16:9: the side the viewer changed most since `before` leads.
    [[nodiscard]] static QSize keepShape(QSize size, QSize before);
    // On Wayland the compositor alone places windows and chooses which stay above the others:
    // a client can ask for neither.
    [[nodiscard]] static bool clientPlacesWindows();

    // Saves the window's size and position, then drops its title bar, keeps it on top and lets it
    // shrink. The later steps act on that same window, whatever happens to the screen's own
    // link to it meanwhile.
    void begin(QWindow *window);
    // To the size kept from last time (320 x 180 at first); from then on it keeps its shape.
    void shrink();
    // Moves the window to the corner kept from last time (the lower right one at first) of the
    // primary display; stays put when it cannot tell.
    void moveToCorner();
    // Keeps the small window's size and corner; then the title bar, the normal minimum size, and
    // the saved size (1280 x 800 when none) and position.
    void restore();

    // Between begin() and restore(): the window is not in its normal form.
    [[nodiscard]] bool isChanged() const { return m_changed; }

private:
    // The kept width's 16:9 size, within the display; 320 x 180 when none is kept.
    [[nodiscard]] QSize keptSize() const;
    [[nodiscard]] Corner keptCorner() const;
    void keep();
    void holdShape();

    PreferenceStore *m_store = nullptr;
    QPointer<QWindow> m_window;
    std::optional<QSize> m_savedSize;
    std::optional<QPoint> m_savedPosition;
    // The small window's last 16:9 size.
    QSize m_shape;
    // Receives the window's size changes: a change still queued goes with it.
    QObject m_watcher;
    QMetaObject::Connection m_widthWatch;
    QMetaObject::Connection m_heightWatch;
    bool m_changed = false;
};
