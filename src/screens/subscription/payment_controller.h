#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ApiClient;
class AppContext;
class AuthNotifier;
class Router;
class Snackbar;

// What the payment page uses of the rest of the application.
struct PaymentServices
{
    AuthNotifier *auth = nullptr;
    // Asks the service for the payment's intent.
    ApiClient *api = nullptr;
    Router *router = nullptr;
    Snackbar *messages = nullptr;
    // Discards the user's cached lists that a payment can change.
    std::function<void(qint64 userId)> invalidatePurchases;

    [[nodiscard]] static PaymentServices fromContext(AppContext &context);
};

// The payment page: the address of the service's web payment page for what is being paid, built
// once when the page opens from the payment data and the signed-in user. Before the page is shown,
// the service is asked for a payment intent for those very fields ("newPaymentIntent", with the
// session's token): its code goes into the address, so that the page shows and records this
// payment only, once. A service that does not know the call (404) gets the address without it.
// Reaching the payment site's success page ends the payment; leaving the page discards the cached
// lists that a payment may have changed.
class PaymentController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantMap payment READ payment WRITE setPayment NOTIFY paymentChanged REQUIRED)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // The address is final: the page may be loaded.
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    // The intent could not be had (no connection, a refusal): nothing is loaded.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

public:
    // On the process's context, as QML makes it.
    explicit PaymentController(QObject *parent = nullptr);
    explicit PaymentController(PaymentServices services, QObject *parent = nullptr);

    [[nodiscard]] const QVariantMap &payment() const { return m_payment; }
    void setPayment(const QVariantMap &payment);
    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] bool failed() const { return m_failed; }

    // The payment page's address followed by the ten parameters for the payment's `type`
    // ("location", "ticket", "subscription", "update_subscription"), each value query-encoded;
    // the bare address for any other type.
    [[nodiscard]] static QString buildUrl(const QVariantMap &payment, qint64 userId);
    // The same address with the intent's `code` after the ten parameters.
    [[nodiscard]] static QString buildUrl(const QVariantMap &payment, qint64 userId,
                                          const QString &code);

    // Whether an address is the payment site's success page (its query aside).
    Q_INVOKABLE [[nodiscard]] static bool isSuccessPage(const QUrl &address);

    // The payment went through: "Paiement réussi", and back past this page and the choices that
    // led to it (plan, upgrade) to the screen that asked for the payment. Once only.
    Q_INVOKABLE void finish();
    // The page is left: the user may have paid, so what a payment changes is fetched again at
    // its next watch.
    Q_INVOKABLE void leave();
    // Asks for the intent again after a failure.
    Q_INVOKABLE void retry();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void paymentChanged();
    void urlChanged();
    void stateChanged();

private:
    QCoro::Task<> askForIntent();
    void settle(bool ready, bool failed);

    PaymentServices m_services;
    QVariantMap m_payment;
    QUrl m_url;
    qint64 m_userId = 0;
    bool m_finished = false;
    bool m_ready = false;
    bool m_failed = false;
};
