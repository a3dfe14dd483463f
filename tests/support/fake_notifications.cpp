#include "fake_notifications.h"

namespace TestSupport {

uint FakeNotifications::Notify(const QString &application, uint, const QString &,
                               const QString &summary, const QString &, const QStringList &,
                               const QVariantMap &, int)
{
    m_application = application;
    m_summaries.append(summary);
    return uint(m_summaries.size());
}

} // namespace TestSupport
