#include "service_thread.h"

namespace TestSupport {

ServiceThread::ServiceThread(const zelvano::LocalServiceOptions &options)
    : m_service(std::make_unique<zelvano::LocalService>(options))
{
    // Made here, it makes what it serves with (server, link, database) on its thread once there.
    m_service->moveToThread(&m_thread);
    m_thread.start();
}

ServiceThread::~ServiceThread()
{
    call([](zelvano::LocalService &service) { service.stop(); });
    m_thread.quit();
    m_thread.wait();
}

} // namespace TestSupport
