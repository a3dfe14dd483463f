#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <deque>

class QQmlEngine;
class QJSEngine;

// The window's message bar: one short message at a time at the bottom of the window, each for
// its own duration. A message asked for while another shows waits for its turn, so a message
// shown just before a navigation stays readable on the next screen.
class Snackbar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY changed)

public:
    explicit Snackbar(QObject *parent);

    static Snackbar *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text, int durationMs);
    // Hides the current message at once (the bar's own close gesture); the next one follows.
    Q_INVOKABLE void dismiss();

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] int durationMs() const { return m_durationMs; }
    [[nodiscard]] qsizetype pending() const { return static_cast<qsizetype>(m_queue.size()); }

Q_SIGNALS:
    void changed();

private:
    struct Message
    {
        QString text;
        int durationMs = 0;
    };

    void showNext();

    std::deque<Message> m_queue;
    QString m_text;
    int m_durationMs = 0;
    bool m_shown = false;
    QTimer m_timer;
};
