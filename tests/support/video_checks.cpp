/*
 * Checks what is really on screen: one function samples the middle of a grabbed frame, the other
 * compares the render target with the item's scaled size.
 */
#include "video_checks.h"

#include "mpv_video_item.h"

#include <QColor>
#include <QImage>
#include <QQuickWindow>

#include <cmath>

namespace TestSupport {

double colourfulShare(QQuickWindow *window)
{
    const QImage image = window->grabWindow();
    // A 1280 by 800 image gives a rectangle from 320, 200, sampled as 80 by 50 points.
    const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2,
                       image.height() / 2);
    int colourful = 0;
    int total = 0;
    for (int y = middle.top(); y < middle.bottom(); y += 8) {
        for (int x = middle.left(); x < middle.right(); x += 8) {
            const QColor c = image.pixelColor(x, y);
            colourful += c.saturation() > 80 && c.value() > 60 ? 1 : 0;
            ++total;
        }
    }
    // A failed grab leaves no samples and counts as 0.
    return total ? double(colourful) / total : 0.0;
}

bool drawnAtDevicePixels(const MpvVideoItem *surface)
{
    if (!surface->window())
        return false;
    const qreal ratio = surface->window()->effectiveDevicePixelRatio();
    const QSize target = surface->renderTargetSize();
    return std::abs(target.width() - surface->width() * ratio) <= ratio
        && std::abs(target.height() - surface->height() * ratio) <= ratio;
}

} // namespace TestSupport
