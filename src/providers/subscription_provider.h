#pragma once

#include "async_provider.h"
#include "provider_family.h"

class QObject;
class SubscriptionService;

// The providers of the subscription answers, made once by the application context.
namespace SubscriptionProviders {

// Plan prices (PlanAmounts), fetched once for the run.
[[nodiscard]] AsyncProvider *amounts(SubscriptionService &service, QObject *parent);
// By user id: the current plan name (a QString, or an invalid QVariant for none).
[[nodiscard]] ProviderFamily *currentPlan(SubscriptionService &service, QObject *parent);
// By user id: the subscription history (a QVariantList of SubscriptionPlan).
[[nodiscard]] ProviderFamily *history(SubscriptionService &service, QObject *parent);

} // namespace SubscriptionProviders
