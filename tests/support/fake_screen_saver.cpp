/*
 * Hands out cookies from 1 upwards and keeps each listed until UnInhibit names it.
 */
#include "fake_screen_saver.h"

namespace TestSupport {

uint FakeScreenSaver::Inhibit(const QString &, const QString &)
{
    ++m_requests;
    m_held.append(++m_next);
    return m_next;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    m_held.removeOne(cookie);
}

} // namespace TestSupport
