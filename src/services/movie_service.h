#pragma once

#include <QCoroTask>
#include <QDateTime>

class ApiClient;

// The film requests of the service. Holds only the shared service client and may be shared
// freely.
class MovieService
{
public:
    explicit MovieService(ApiClient &client);

    // Records that `userId` watched the film, with the playback position in whole seconds and
    // the local time of sending. The answer is not read and every failure is swallowed: a lost
    // view is not worth bothering the viewer.
    QCoro::Task<> addView(qint64 movieId, qint64 userId, qint64 positionSeconds, QDateTime sentAt);

private:
    ApiClient &m_client;
};
