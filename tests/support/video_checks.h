#pragma once

class MpvVideoItem;
class QQuickWindow;

namespace TestSupport {

// The share of pixels in the middle of the window that are neither black nor grey: the test
// picture is colourful, an empty surface is black.
double colourfulShare(QQuickWindow *window);

// The video item's picture is drawn at its size times its window's pixel ratio, within one
// logical pixel (the scene graph sizes its target from whole logical pixels).
bool drawnAtDevicePixels(const MpvVideoItem *surface);

} // namespace TestSupport
