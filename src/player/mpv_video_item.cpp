#include "mpv_video_item.h"

#include "mpv_library.h"
#include "mpv_player.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <functional>
#include <mutex>

namespace MpvRendering {

// The way back from libmpv's threads and the render thread to the item, which may be gone by
// the time they call: the item clears it in its destructor, under the lock.
struct Relay
{
    std::mutex mutex;
    MpvVideoItem *item = nullptr;

    // `call` is a member of the item or a callable taking it, run on the item's thread.
    template<typename Call> void post(Call call)
    {
        const std::lock_guard lock(mutex);
        if (item)
            QMetaObject::invokeMethod(
                item, [target = item, call] { std::invoke(call, target); }, Qt::QueuedConnection);
    }
};

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

class Renderer final : public QQuickFramebufferObject::Renderer
{
public:
    explicit Renderer(std::shared_ptr<Relay> relay)
        : m_relay(std::move(relay))
    { }

    // Runs on the render thread with the OpenGL context current: the render context goes before
    // this renderer's share of the core.
    ~Renderer() override { freeContext(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        m_nextHandle = static_cast<MpvVideoItem *>(item)->mpvHandle();
    }

    void render() override
    {
        if (m_nextHandle != m_handle) {
            freeContext();
            m_handle = m_nextHandle;
            if (m_handle)
                m_mpv = MpvLibrary::get();
        }
        // The scene graph sizes the target from the item's size and its own window's pixel ratio
        // (made again when the window moves to a screen of another ratio), so the picture is drawn
        // at the screen's pixels; libmpv's viewport is that whole target.
        QOpenGLFramebufferObject *target = framebufferObject();
        if (target->size() != m_reportedSize) {
            m_reportedSize = target->size();
            m_relay->post(
                [size = m_reportedSize](MpvVideoItem *item) { item->setRenderTargetSize(size); });
        }
        if (!m_handle || (!m_context && !createContext())) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const uint64_t flags = m_mpv->renderContextUpdate(m_context);
        mpv_opengl_fbo fbo {static_cast<int>(target->handle()), target->width(), target->height(),
                            0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        m_mpv->renderContextRender(m_context, params);
        // libmpv leaves its own OpenGL state behind; the scene graph expects its own.
        QQuickOpenGLUtils::resetOpenGLState();
        if ((flags & MPV_RENDER_UPDATE_FRAME) && !m_frameReported) {
            m_frameReported = true;
            m_relay->post(&MpvVideoItem::markFrameShown);
        }
    }

private:
    bool createContext()
    {
        mpv_opengl_init_params gl {&procAddress, nullptr};
        const char *api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (m_mpv->renderContextCreate(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            return false;
        }
        // Called from libmpv's threads: only ask the item, on its own thread, for a new frame.
        m_mpv->renderContextSetUpdateCallback(
            m_context, [](void *relay) { static_cast<Relay *>(relay)->post(&QQuickItem::update); },
            m_relay.get());
        m_frameReported = false;
        m_relay->post(&MpvVideoItem::markRenderReady);
        return true;
    }

    void freeContext()
    {
        if (m_context)
            m_mpv->renderContextFree(m_context);
        m_context = nullptr;
    }

    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<mpv_handle> m_nextHandle;
    // Set with the first handle: libmpv opened, which made it.
    const MpvLibrary *m_mpv = nullptr;
    mpv_render_context *m_context = nullptr;
    bool m_frameReported = false;
    QSize m_reportedSize;
};

} // namespace
} // namespace MpvRendering

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_relay(std::make_shared<MpvRendering::Relay>())
{
    m_relay->item = this;
    connect(this, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        m_lifecycle.setWindow(window);
        updateWakeLock();
    });
    connect(this, &QQuickItem::visibleChanged, this, &MpvVideoItem::updateWakeLock);
    connect(&m_lifecycle, &AppLifecycle::paused, this, [this] {
        if (m_player)
            m_player->setPaused(true);
        updateWakeLock();
    });
    connect(&m_lifecycle, &AppLifecycle::resumed, this, &MpvVideoItem::updateWakeLock);
}

MpvVideoItem::~MpvVideoItem()
{
    const std::lock_guard lock(m_relay->mutex);
    m_relay->item = nullptr;
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvRendering::Renderer(m_relay);
}

VideoPlayer *MpvVideoItem::player() const
{
    return m_player;
}

void MpvVideoItem::setPlayer(VideoPlayer *player)
{
    auto *mpv = qobject_cast<MpvPlayer *>(player);
    if (mpv == m_player)
        return;
    disconnect(m_playingConnection);
    m_player = mpv;
    if (mpv)
        m_playingConnection
            = connect(mpv, &VideoPlayer::playingChanged, this, &MpvVideoItem::updateWakeLock);
    updateWakeLock();
    update();
    Q_EMIT playerChanged();
}

std::shared_ptr<mpv_handle> MpvVideoItem::mpvHandle() const
{
    return m_player ? m_player->handle() : nullptr;
}

void MpvVideoItem::markFrameShown()
{
    if (m_frameShown)
        return;
    m_frameShown = true;
    Q_EMIT frameShownChanged();
}

void MpvVideoItem::setRenderTargetSize(QSize size)
{
    if (size == m_renderTargetSize)
        return;
    m_renderTargetSize = size;
    Q_EMIT renderTargetSizeChanged();
}

void MpvVideoItem::markRenderReady()
{
    if (m_player)
        m_player->setRenderReady(true);
}

void MpvVideoItem::updateWakeLock()
{
    m_wakeLock.setActive(m_player && m_player->playing() && isVisible()
                         && !m_lifecycle.inBackground());
}
