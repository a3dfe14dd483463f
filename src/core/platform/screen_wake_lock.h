#pragma once

#include <QObject>

#include <optional>

// Keeps the display awake while active, through the desktop's screen-saver service on the
// session bus. Without a session bus, or without that service, it does nothing and says
// nothing: a film still plays, the screen may just dim.
class ScreenWakeLock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScreenWakeLock() override;

    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }

private:
    void inhibit();
    void release();
    static void unInhibit(uint cookie);

    bool m_active = false;
    bool m_requesting = false;
    std::optional<uint> m_cookie;
};
