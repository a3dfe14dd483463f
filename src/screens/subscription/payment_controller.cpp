#include "payment_controller.h"

#include "api_constants.h"
#include "app_context.h"
#include "json_scalar.h"
#include "movie.h"
#include "router.h"
#include "snackbar.h"
#include "web_origin.h"

#include <QTimer>

namespace {

// What one payment sends, parameter by parameter, as text; empty for a parameter with nothing to
// carry.
struct PaymentQuery
{
    QString endpoint = {};
    QString montant = {};
    QString total = {};
    QString formule = {};
    QString id = {};
    QString consomme = {};
    QString restant = {};
    QString idEvent = {};
    QString idMovie = {};
};

QString whole(qint64 number)
{
    return QString::number(number);
}

// A whole number of the payment data in decimal, or empty when the key is absent.
QString wholeOrEmpty(const QVariantMap &payment, const QString &key)
{
    const QVariant value = payment.value(key);
    return value.isValid() && !value.isNull() ? whole(value.toLongLong()) : QString();
}

QString amount(const QVariantMap &payment)
{
    return JsonRead::decimalText(payment.value(QStringLiteral("amount")).toDouble());
}

// A subscription lasts `months` times 30 days, one month when the data does not say; empty (the
// service refuses it) when the product does not fit in a number.
QString days(const QVariantMap &payment)
{
    const QVariant months = payment.value(QStringLiteral("months"));
    qint64 total = 0;
    if (qMulOverflow<qint64>(months.isValid() && !months.isNull() ? months.toLongLong() : 1, 30,
                             &total))
        return {};
    return whole(total);
}

std::optional<PaymentQuery> queryFor(const QVariantMap &payment)
{
    const QString type = payment.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("location")) {
        const auto movie = payment.value(QStringLiteral("movie")).value<Movie>();
        return PaymentQuery {.endpoint = QStringLiteral("newLocation"),
                             .montant = JsonRead::decimalText(movie.prix()),
                             .idMovie = whole(movie.id())};
    }
    if (type == QLatin1String("ticket")) {
        return PaymentQuery {.endpoint = QStringLiteral("buyNewTicket"),
                             .montant = amount(payment),
                             .idEvent = wholeOrEmpty(payment, QStringLiteral("eventId"))};
    }
    if (type == QLatin1String("subscription")) {
        return PaymentQuery {.endpoint = QStringLiteral("newSubscription"),
                             .montant = amount(payment),
                             .total = days(payment),
                             .formule = payment.value(QStringLiteral("plan")).toString()};
    }
    if (type == QLatin1String("update_subscription")) {
        return PaymentQuery {.endpoint = QStringLiteral("updateSubscription"),
                             .montant = amount(payment),
                             .total = days(payment),
                             .formule = payment.value(QStringLiteral("plan")).toString(),
                             .id = wholeOrEmpty(payment, QStringLiteral("subId")),
                             .consomme = wholeOrEmpty(payment, QStringLiteral("consomme")),
                             .restant = wholeOrEmpty(payment, QStringLiteral("restant"))};
    }
    return std::nullopt;
}

} // namespace

PaymentServices PaymentServices::fromContext(AppContext &context)
{
    return {.auth = context.auth(),
            .router = context.router(),
            .messages = context.snackbar(),
            .invalidatePurchases
            = [&context](qint64 userId) { context.invalidatePurchases(userId); }};
}

PaymentController::PaymentController(QObject *parent)
    : PaymentController(PaymentServices::fromContext(*AppContext::instance()), parent)
{ }

PaymentController::PaymentController(PaymentServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{ }

void PaymentController::leave()
{
    m_services.invalidatePurchases(m_userId);
}

void PaymentController::setPayment(const QVariantMap &payment)
{
    if (m_payment == payment)
        return;
    m_payment = payment;
    Q_EMIT paymentChanged();
}

void PaymentController::componentComplete()
{
    m_userId = m_services.auth->state().userIdOrZero();
    m_url = QUrl(buildUrl(m_payment, m_userId), QUrl::StrictMode);
    Q_EMIT urlChanged();
}

QString PaymentController::buildUrl(const QVariantMap &payment, qint64 userId)
{
    const QString address = ApiConstants::paymentPageUrl();
    const auto query = queryFor(payment);
    if (!query)
        return address;
    // Numbers and plan names need no escaping, but the data comes from other screens: every
    // value is encoded so that none can add or change a parameter.
    const auto encoded
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return address + QStringLiteral("?endpoint=") + encoded(query->endpoint)
        + QStringLiteral("&id_compte=") + whole(userId) + QStringLiteral("&montant=")
        + encoded(query->montant) + QStringLiteral("&total=") + encoded(query->total)
        + QStringLiteral("&formule=") + encoded(query->formule) + QStringLiteral("&id=")
        + encoded(query->id) + QStringLiteral("&consomme=") + encoded(query->consomme)
        + QStringLiteral("&restant=") + encoded(query->restant) + QStringLiteral("&id_event=")
        + encoded(query->idEvent) + QStringLiteral("&id_movie=") + encoded(query->idMovie);
}

bool PaymentController::isSuccessPage(const QUrl &address)
{
    const QUrl success(ApiConstants::paymentSuccessUrl());
    return !success.isEmpty() && WebOrigin::same(address, success)
        && address.path() == success.path();
}

void PaymentController::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_services.messages->show(QStringLiteral("Paiement réussi"), 3000, Snackbar::Tone::Success);
    // After the web view's signal has returned: going back destroys the view.
    QTimer::singleShot(0, m_services.router, [router = m_services.router] {
        static const QStringList done
            = {QStringLiteral("/payment"), QStringLiteral("/plan-selection"),
               QStringLiteral("/upgrade")};
        while (done.contains(router->currentPath()) && router->back()) { }
    });
}
