#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// co_await of the next emission of a signal, with an optional time-out: the arguments, or none
// when the time ran out or the sender went away first.
//
// QCoro's own signal awaiter resumes through a queued call whose receiver is the sender: a signal
// emitted twice before the first call runs leaves a second call that reaches the awaiter after it
// is gone. Here the queued calls go to a receiver of the wait's own, and reach only a state they
// share with it, which tells them once the wait is over.
template<typename... Args> class SignalWait
{
public:
    using Result = std::optional<std::tuple<Args...>>;

    template<typename Sender, typename Signal>
    SignalWait(Sender *sender, Signal signal, std::chrono::milliseconds timeout)
        : m_state(std::make_shared<State>())
        , m_receiver(new QObject)
    {
        if (!sender) {
            m_state->done = true;
            return;
        }
        const std::shared_ptr<State> state = m_state;
        QObject::connect(
            sender, signal, m_receiver,
            [state](const Args &...args) { finish(*state, std::tuple<Args...>(args...)); },
            Qt::QueuedConnection);
        QObject::connect(
            sender, &QObject::destroyed, m_receiver, [state] { finish(*state, std::nullopt); },
            Qt::QueuedConnection);
        if (timeout.count() >= 0) {
            auto *timer = new QTimer(m_receiver);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, m_receiver,
                             [state] { finish(*state, std::nullopt); });
            timer->start(timeout);
        }
    }

    // Moved into the coroutine that awaits it; the moved-from one holds nothing.
    SignalWait(SignalWait &&other) noexcept
        : m_state(std::move(other.m_state))
        , m_receiver(std::exchange(other.m_receiver, nullptr))
    { }

    ~SignalWait()
    {
        if (!m_state)
            return;
        // Calls still queued find the wait over; the receiver goes at once, unless this ends
        // inside one of its own calls (the resumed coroutine finishing there).
        m_state->done = true;
        m_state->waiting = {};
        if (m_state->resuming)
            m_receiver->deleteLater();
        else
            delete m_receiver;
    }

    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    SignalWait &operator=(SignalWait &&) = delete;

    [[nodiscard]] bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    Result await_resume() { return std::move(m_state->result); }

private:
    struct State
    {
        bool done = false;
        bool resuming = false;
        Result result;
        std::coroutine_handle<> waiting;
    };

    static void finish(State &state, Result result)
    {
        if (state.done)
            return;
        state.done = true;
        state.result = std::move(result);
        if (!state.waiting)
            return;
        state.resuming = true;
        std::exchange(state.waiting, {}).resume();
        state.resuming = false;
    }

    std::shared_ptr<State> m_state;
    QObject *m_receiver;
};

// The next emission of `signal` from `sender`; a negative time-out waits as long as it takes.
template<typename Sender, typename Class, typename... Params>
[[nodiscard]] auto nextSignal(Sender *sender, void (Class::*signal)(Params...),
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
{
    return SignalWait<std::decay_t<Params>...>(sender, signal, timeout);
}
