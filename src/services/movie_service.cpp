#include "movie_service.h"

#include "api_client.h"

MovieService::MovieService(ApiClient &client)
    : m_client(client)
{ }

QCoro::Task<> MovieService::addView(qint64 movieId, qint64 userId, qint64 positionSeconds,
                                    QDateTime sentAt)
{
    FormFields fields;
    fields.emplace_back(QStringLiteral("duree"), QString::number(positionSeconds));
    fields.emplace_back(QStringLiteral("date"),
                        sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    fields.emplace_back(QStringLiteral("id_movie"), QString::number(movieId));
    fields.emplace_back(QStringLiteral("id_compte"), QString::number(userId));
    co_await m_client.postForm(QStringLiteral("newView"), fields);
}
