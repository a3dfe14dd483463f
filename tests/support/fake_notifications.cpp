/*
 * Records a Notify call's application, summary and desktop entry, and shows nothing.
 */
#include "fake_notifications.h"

namespace TestSupport {

uint FakeNotifications::Notify(const QString &application, uint, const QString &,
                               const QString &summary, const QString &, const QStringList &,
                               const QVariantMap &hints, int)
{
    m_application = application;
    m_desktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
    m_summaries.append(summary);
    // Ids run 1, 2, 3, because the summary was appended first.
    return uint(m_summaries.size());
}

} // namespace TestSupport
