#pragma once

#include <QTest>

// Waits for an event allow it 30 seconds, where QTest gives it 5: the suite runs two programs at
// once beside other work, and a window, a page or an answer that comes in half a second on a quiet
// machine can take several seconds on a busy one. A condition met early costs nothing; a wait
// that needs its own limit still names it with the _WITH_TIMEOUT forms.
namespace TestSupport {
inline constexpr int eventTimeoutMs = 30000;
} // namespace TestSupport

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestSupport::eventTimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                      \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TestSupport::eventTimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                               \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TestSupport::eventTimeoutMs)
