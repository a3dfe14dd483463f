#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWindow;

namespace WindowPlacement {

struct DisplayArea
{
    QSize size; // the display's full size
    std::optional<QRect> available; // its visible area, when the platform knows it
};

// The top-left corner that centres a window of `window` size on the display under the pointer,
// or on the primary display when no display contains the pointer. A display "contains" the
// pointer when the pointer lies in the rectangle starting at its visible position with its full
// size.
[[nodiscard]] QPoint centredPosition(QSize window, const QList<DisplayArea> &displays,
                                     qsizetype primaryIndex, QPoint pointer);

// The displays of this machine as the window manager reports them, and the primary one's index.
[[nodiscard]] QList<DisplayArea> currentDisplays(qsizetype *primaryIndex);

// Applies the main window's fixed options: normal state, 1280 x 800, centred, at least 800 x 600,
// titled "ZELVANO".
void applyMainWindowOptions(QWindow &window);

// Brings the window in front of the others and gives it the keyboard: shown again when it was
// minimised or hidden, raised, activated.
void bringForward(QWindow &window);

} // namespace WindowPlacement
