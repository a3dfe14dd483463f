/*
 * Turns a payment map into ten form fields and a web address, and steers the payment page from
 * first load to return. Once QML has set the properties, the user id and address are fixed and an
 * intent is requested with the same fields; the answer decides between a loadable page and a
 * failure that can be retried. Finishing shows a message and walks back through the router, while
 * leaving discards the cached purchases of the user read at the start.
 */
#include "payment_controller.h"

#include "api_client.h"
#include "api_constants.h"
#include "app_context.h"
#include "json_scalar.h"
#include "movie.h"
#include "router.h"
#include "snackbar.h"
#include "web_origin.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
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
    // A missing key gives an invalid QVariant and a stored null a null one; both become empty
    // text, while a real 0 is sent as "0".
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

// Fills only the parameters the type uses; the rest keep their empty defaults. An unknown type
// gives nullopt, which leads to the bare address and no intent request.
std::optional<PaymentQuery> queryFor(const QVariantMap &payment)
{
    const QString type = payment.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("location")) {
        // The price comes from the movie itself, not from the "amount" key that the other types
        // use.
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

// The ten parameters of the payment, in the order the page names them; nothing for a payment
// type that has none.
std::optional<FormFields> fieldsFor(const QVariantMap &payment, qint64 userId)
{
    const auto query = queryFor(payment);
    if (!query)
        return std::nullopt;
    // Empty values are listed too, so the intent request and the page address carry the same ten
    // names in one order.
    return FormFields {{QStringLiteral("endpoint"), query->endpoint},
                       {QStringLiteral("id_compte"), whole(userId)},
                       {QStringLiteral("montant"), query->montant},
                       {QStringLiteral("total"), query->total},
                       {QStringLiteral("formule"), query->formule},
                       {QStringLiteral("id"), query->id},
                       {QStringLiteral("consomme"), query->consomme},
                       {QStringLiteral("restant"), query->restant},
                       {QStringLiteral("id_event"), query->idEvent},
                       {QStringLiteral("id_movie"), query->idMovie}};
}

} // namespace

// The callback holds the context by reference, so the context must outlive every controller built
// from the result.
PaymentServices PaymentServices::fromContext(AppContext &context)
{
    return {.auth = context.auth(),
            .api = &context.api(),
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

// Uses the id read in componentComplete(), so the lists dropped are those of the user who opened
// the payment, even if the session has changed since.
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

// QML calls this after the initial property values are set, so the payment is filled in by now. A
// payment of unknown type needs no intent and is ready at once.
void PaymentController::componentComplete()
{
    m_userId = m_services.auth->state().userIdOrZero();
    m_url = QUrl(buildUrl(m_payment, m_userId), QUrl::StrictMode);
    Q_EMIT urlChanged();
    if (fieldsFor(m_payment, m_userId))
        askForIntent();
    else
        settle(true, false);
}

void PaymentController::retry()
{
    // settle() clears the flag before the new request starts, so a second call while it is pending
    // does nothing.
    if (!m_failed)
        return;
    settle(false, false);
    askForIntent();
}

// Sets both flags before the one signal, so listeners never see a mixed pair: neither set means
// waiting, ready alone means loadable, failed alone means the intent was not obtained.
void PaymentController::settle(bool ready, bool failed)
{
    m_ready = ready;
    m_failed = failed;
    Q_EMIT stateChanged();
}

QCoro::Task<> PaymentController::askForIntent()
{
    QPointer<PaymentController> self(this);
    // Dereferencing the optional requires a payment of known type, which componentComplete()
    // establishes before the first request.
    const Result<ApiClient::Answer> answer = co_await m_services.api->postFormWithStatus(
        QStringLiteral("newPaymentIntent"), *fieldsFor(m_payment, m_userId));
    if (!self)
        co_return;
    if (!answer.ok()) {
        settle(false, true);
        co_return;
    }
    // A service without intents: its page takes the ten parameters alone.
    if (answer.value().status == 404) {
        settle(true, false);
        co_return;
    }
    // The code is 16 to 128 letters, digits, underscores or hyphens. A missing or non-text message
    // reads as empty, fails the match and ends as a failure.
    static const QRegularExpression codeForm(QStringLiteral("^[0-9A-Za-z_-]{16,128}$"));
    const QString code = ApiClient::extractJson(QString::fromUtf8(answer.value().body))
                             .toObject()
                             .value(QStringLiteral("message"))
                             .toString();
    if (!codeForm.match(code).hasMatch()) {
        settle(false, true);
        co_return;
    }
    // The final address is announced before ready, so a page that loads on ready finds the code in
    // it.
    m_url = QUrl(buildUrl(m_payment, m_userId, code), QUrl::StrictMode);
    Q_EMIT urlChanged();
    settle(true, false);
}

QString PaymentController::buildUrl(const QVariantMap &payment, qint64 userId)
{
    const QString address = ApiConstants::paymentPageUrl();
    const auto fields = fieldsFor(payment, userId);
    if (!fields)
        return address;
    // Numbers and plan names need no escaping, but the data comes from other screens: every
    // value is encoded so that none can add or change a parameter.
    return address + QLatin1Char('?') + QString::fromLatin1(ApiClient::encodeForm(*fields));
}

// Relies on the shorter overload having written the query: "&code=" continues it, so the type must
// be a known one.
QString PaymentController::buildUrl(const QVariantMap &payment, qint64 userId, const QString &code)
{
    return buildUrl(payment, userId) + QStringLiteral("&code=")
        + QString::fromLatin1(QUrl::toPercentEncoding(code));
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
        // Stops at the first screen outside the list, or when back() returns false. From
        // /plan-selection then /payment it goes back twice. The lambda uses only the router, since
        // the controller may be gone by then.
        while (done.contains(router->currentPath()) && router->back()) { }
    });
}
