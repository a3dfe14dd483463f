#pragma once

#include <QString>
#include <QTest>
#include <QWindow>

namespace TestSupport {

// Types the text into the window's focused item, one key press and release per character (Qt 6.4
// has no QTest::keyClicks for a QWindow). Characters outside ASCII go as text with no key code.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar character : text) {
        const char ascii = character.toLatin1();
        const Qt::Key key = character.unicode() < 0x80 && ascii != 0 ? QTest::asciiToKey(ascii)
                                                                     : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(character), Qt::NoModifier);
    }
}

} // namespace TestSupport
