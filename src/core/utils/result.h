#pragma once

#include <QString>

#include <utility>
#include <variant>

// What a failed operation reports. Screens show its text form.
struct Failure
{
    QString message;

    [[nodiscard]] QString textForm() const { return QStringLiteral("Exception: ") + message; }
};

// The value of an operation or its failure. Coroutines return this instead of throwing through the
// event loop.
template<typename T> class Result
{
public:
    // Holds a default value; QCoro::waitFor needs to make one before the coroutine ends.
    Result() = default;
    Result(T value) // NOLINT(google-explicit-constructor): lets `co_return value;` read naturally
        : m_state(std::move(value))
    { }
    Result(Failure failure) // NOLINT(google-explicit-constructor)
        : m_state(std::move(failure))
    { }

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_state); }
    [[nodiscard]] const T &value() const & { return std::get<T>(m_state); }
    [[nodiscard]] T &&value() && { return std::get<T>(std::move(m_state)); }
    [[nodiscard]] const Failure &failure() const { return std::get<Failure>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

// The result of an operation that gives nothing back.
using Status = Result<std::monostate>;

inline Status success()
{
    return Status(std::monostate {});
}
