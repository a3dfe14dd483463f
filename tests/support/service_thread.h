#pragma once

#include <QThread>

#include <zelvano/local_service.h>

#include <memory>
#include <type_traits>

namespace TestSupport {

// A local service on a thread of its own: its link keeps its pace and its answers go out on time
// whatever the test's thread is doing (drawing the window, waiting between looks).
class ServiceThread
{
public:
    explicit ServiceThread(const zelvano::LocalServiceOptions &options);
    ~ServiceThread();
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    // Runs `work` on the service's thread with the service, and returns what it returns.
    template<typename Work> auto call(Work work)
    {
        using Answer = std::invoke_result_t<Work, zelvano::LocalService &>;
        if constexpr (std::is_void_v<Answer>) {
            QMetaObject::invokeMethod(
                m_service.get(), [&] { work(*m_service); }, Qt::BlockingQueuedConnection);
        } else {
            Answer answer {};
            QMetaObject::invokeMethod(
                m_service.get(), [&] { answer = work(*m_service); }, Qt::BlockingQueuedConnection);
            return answer;
        }
    }

private:
    QThread m_thread;
    std::unique_ptr<zelvano::LocalService> m_service;
};

} // namespace TestSupport
