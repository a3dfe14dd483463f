/*
 * Plays queued messages one after another, each ended by a single-shot timer or by an early
 * dismissal, both of which go through the same path.
 */
#include "snackbar.h"

#include "app_context.h"

#include <QQmlEngine>

Snackbar::Snackbar(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Snackbar::dismiss);
}

Snackbar *Snackbar::create(QQmlEngine *, QJSEngine *)
{
    Snackbar *snackbar = AppContext::instance()->snackbar();
    // Without this the QML engine would own the object create() returns and delete it with itself.
    QQmlEngine::setObjectOwnership(snackbar, QQmlEngine::CppOwnership);
    return snackbar;
}

void Snackbar::show(const QString &text, int durationMs)
{
    m_queue.push_back({text, durationMs});
    if (!m_shown)
        showNext();
}

void Snackbar::dismiss()
{
    m_timer.stop();
    m_shown = false;
    if (m_queue.empty()) {
        Q_EMIT changed();
        return;
    }
    showNext();
}

// Needs a non-empty queue, which both callers ensure.
void Snackbar::showNext()
{
    Message next = std::move(m_queue.front());
    m_queue.pop_front();
    m_text = std::move(next.text);
    m_durationMs = next.durationMs;
    m_shown = true;
    m_timer.start(m_durationMs);
    Q_EMIT changed();
}
