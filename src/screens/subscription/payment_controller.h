#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppContext;
class AuthNotifier;
class Router;
class Snackbar;

// What the payment page uses of the rest of the application.
struct PaymentServices
{
    AuthNotifier *auth = nullptr;
    Router *router = nullptr;
    Snackbar *messages = nullptr;
    // Discards the user's cached lists that a payment can change.
    std::function<void(qint64 userId)> invalidatePurchases;

    [[nodiscard]] static PaymentServices fromContext(AppContext &context);
};

// The payment page: the address of the service's web payment page for what is being paid, built
// once when the page opens from the payment data and the signed-in user. Reaching the payment
// site's success page ends the payment; leaving the page discards the cached lists that a
// payment may have changed.
class PaymentController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantMap payment READ payment WRITE setPayment NOTIFY paymentChanged REQUIRED)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)

public:
    // On the process's context, as QML makes it.
    explicit PaymentController(QObject *parent = nullptr);
    explicit PaymentController(PaymentServices services, QObject *parent = nullptr);

    [[nodiscard]] const QVariantMap &payment() const { return m_payment; }
    void setPayment(const QVariantMap &payment);
    [[nodiscard]] const QUrl &url() const { return m_url; }

    // The payment page's address followed by the ten parameters for the payment's `type`
    // ("location", "ticket", "subscription", "update_subscription"), each value query-encoded;
    // the bare address for any other type.
    [[nodiscard]] static QString buildUrl(const QVariantMap &payment, qint64 userId);

    // Whether an address is the payment site's success page (its query aside).
    Q_INVOKABLE [[nodiscard]] static bool isSuccessPage(const QUrl &address);

    // The payment went through: "Paiement réussi", and back past this page and the choices that
    // led to it (plan, upgrade) to the screen that asked for the payment. Once only.
    Q_INVOKABLE void finish();
    // The page is left: the user may have paid, so what a payment changes is fetched again at
    // its next watch.
    Q_INVOKABLE void leave();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void paymentChanged();
    void urlChanged();

private:
    PaymentServices m_services;
    QVariantMap m_payment;
    QUrl m_url;
    qint64 m_userId = 0;
    bool m_finished = false;
};
