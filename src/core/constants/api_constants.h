#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The addresses of the service API, the two media stores, the payment page and the terms page.
// Media addresses are plain concatenations: the service's file names are used as they stand.
class ApiConstants : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl CONSTANT)
    Q_PROPERTY(QString streamBaseUrl READ streamBaseUrl CONSTANT)
    Q_PROPERTY(QString imageBaseUrl READ imageBaseUrl CONSTANT)
    Q_PROPERTY(QString trailerBaseUrl READ trailerBaseUrl CONSTANT)
    Q_PROPERTY(QString eventImageBaseUrl READ eventImageBaseUrl CONSTANT)
    Q_PROPERTY(QString eventTrailerBaseUrl READ eventTrailerBaseUrl CONSTANT)
    Q_PROPERTY(QString logoUrl READ logoUrl CONSTANT)
    Q_PROPERTY(QString paymentPageUrl READ paymentPageUrl CONSTANT)
    Q_PROPERTY(QString termsPageUrl READ termsPageUrl CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QString apiBaseUrl();
    [[nodiscard]] static QString streamBaseUrl();
    [[nodiscard]] static QString imageBaseUrl();
    [[nodiscard]] static QString trailerBaseUrl();
    [[nodiscard]] static QString eventImageBaseUrl();
    [[nodiscard]] static QString eventTrailerBaseUrl();
    [[nodiscard]] static QString logoUrl();
    [[nodiscard]] static QString paymentPageUrl();
    // The payment site's page that ends a payment that went through: its origin's address with
    // the success path; empty when the site has none.
    [[nodiscard]] static QString paymentSuccessUrl();
    [[nodiscard]] static QString termsPageUrl();

    // Serves every address above from one origin ("http://127.0.0.1:41234"), as the local service
    // does, instead of the origins fixed when the application was built; an empty origin goes
    // back to those. Tests use it to reach a service of their own on a port of their own.
    static void serveFrom(const QString &origin);

    // streamBaseUrl + folder + "/" + filename, the folder being the name without ".m3u8".
    Q_INVOKABLE [[nodiscard]] static QString getMovieStreamUrl(const QString &filename);
    Q_INVOKABLE [[nodiscard]] static QString posterUrl(const QString &image);
    Q_INVOKABLE [[nodiscard]] static QString trailerUrl(const QString &annonce);
    Q_INVOKABLE [[nodiscard]] static QString eventImageUrl(const QString &image);
    Q_INVOKABLE [[nodiscard]] static QString eventTrailerUrl(const QString &annonce);
};
