#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer a screen owns. The real one counts wall-clock time; tests hand a screen timers they
// move forward by hand, so that a quarter of an hour passes in no time.
class ScreenTimer
{
public:
    virtual ~ScreenTimer() = default;

    // Runs `action` after `interval`, and again every `interval` when `repeating`. Starting a
    // running timer starts it afresh.
    virtual void start(std::chrono::milliseconds interval, bool repeating,
                       std::function<void()> action)
        = 0;
    virtual void stop() = 0;
};

using TimerFactory = std::function<std::unique_ptr<ScreenTimer>()>;

// Timers on the event loop, to the millisecond.
[[nodiscard]] std::unique_ptr<ScreenTimer> makeWallClockTimer();
