#pragma once

#include <QCoroTask>

#include <optional>

namespace TestSupport {

// QCoro::waitFor for tasks whose value has no default constructor (Result, Status): runs the
// event loop until the task ends and answers its value.
template <typename T>
T awaitResult(QCoro::Task<T> task)
{
    std::optional<T> value;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T> &out) -> QCoro::Task<> {
        out.emplace(co_await running);
    }(std::move(task), value));
    return std::move(*value);
}

} // namespace TestSupport
