// The service's answers as they arrive: the JSON cut out of whatever surrounds it, then every
// record decoder on it. Nothing may crash, read outside the text or loop.

#include "account.h"
#include "api_client.h"
#include "event_service.h"
#include "fuzz_check.h"
#include "movie_service.h"
#include "subscription_service.h"

#include <QJsonArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView answer = Fuzz::bytes(data, size);
    const QByteArrayView json = ApiClient::cutJson(answer);
    if (!json.isEmpty()) {
        Fuzz::check(json.data() >= answer.data()
                        && json.data() + json.size() <= answer.data() + answer.size(),
                    "the cut lies inside the answer");
        const char first = json.front();
        Fuzz::check((first == '{' && json.back() == '}') || (first == '[' && json.back() == ']'),
                    "the cut runs from a bracket to its closing kind");
    }

    (void)MovieService::readAllMoviesAnswer(json);
    (void)MovieService::readFreeMoviesAnswer(json);
    (void)MovieService::readMovieArray(json);
    (void)EventService::readEvents(json);
    (void)EventService::readTickets(json);
    (void)EventService::readNotifications(json);
    (void)SubscriptionService::readHistory(json);

    const QJsonValue value = ApiClient::extractJson(Fuzz::text(data, size));
    (void)SubscriptionService::readAmounts(value);
    (void)SubscriptionService::readPlan(value);
    // Sign-in answers carry the account in a one-element list.
    for (const QJsonValue element : value.toArray())
        (void)Account::fromJson(element.toObject());
    (void)Account::fromJson(value.toObject());
    return 0;
}
