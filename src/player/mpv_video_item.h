#pragma once

#include "app_lifecycle.h"
#include "screen_wake_lock.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MpvPlayer;
class VideoPlayer;
struct mpv_handle;

namespace MpvRendering {
struct Relay;
}

// Draws a player's picture, fitted inside the item without cropping on black, through libmpv's
// render API. The render context lives on the render thread and is freed there before the core
// is destroyed. While the picture moves the display stays awake; when the application goes to
// the background the player pauses, and does not start again by itself.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VideoPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool frameShown READ frameShown NOTIFY frameShownChanged)
    Q_PROPERTY(QSize renderTargetSize READ renderTargetSize NOTIFY renderTargetSizeChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    [[nodiscard]] Renderer *createRenderer() const override;

    [[nodiscard]] VideoPlayer *player() const;
    void setPlayer(VideoPlayer *player);
    // A picture of the media has been drawn.
    [[nodiscard]] bool frameShown() const { return m_frameShown; }

    // The size in device pixels of what libmpv last drew into: the item's size times its
    // window's pixel ratio. Empty before the first drawing.
    [[nodiscard]] QSize renderTargetSize() const { return m_renderTargetSize; }

    // For the renderer, read while the GUI thread waits for it.
    [[nodiscard]] std::shared_ptr<mpv_handle> mpvHandle() const;
    // Called through the renderer's relay once a picture of the media has been drawn.
    void markFrameShown();
    // Called through the renderer's relay when the size it draws at changes.
    void setRenderTargetSize(QSize size);
    // Called through the renderer's relay once its render context exists.
    void markRenderReady();

Q_SIGNALS:
    void playerChanged();
    void frameShownChanged();
    void renderTargetSizeChanged();

private:
    void updateWakeLock();

    QPointer<MpvPlayer> m_player;
    std::shared_ptr<MpvRendering::Relay> m_relay;
    bool m_frameShown = false;
    QSize m_renderTargetSize;
    ScreenWakeLock m_wakeLock;
    AppLifecycle m_lifecycle;
    QMetaObject::Connection m_playingConnection;
};
