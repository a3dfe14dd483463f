#pragma once

#include <QCoroTask>

#include <optional>
#include <utility>

namespace TestSupport {

namespace detail {
template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::optional<T> &out)
{
    out.emplace(co_await std::move(task));
}
} // namespace detail

// Runs the event loop until the task ends and gives its value. Unlike QCoro::waitFor it does not
// need a default-constructible value (Result, Status).
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor(detail::storeResult(std::move(task), out));
    return std::move(*out);
}

inline void awaitTask(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace TestSupport
