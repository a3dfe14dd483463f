#pragma once

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// One selectable variant of a film's stream.
class HlsQuality
{
    Q_GADGET
    QML_VALUE_TYPE(hlsQuality)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)

public:
    HlsQuality() = default;
    HlsQuality(QString label, QString url, int height);

    // The picture height followed by "p": "1080p".
    [[nodiscard]] const QString &label() const { return m_label; }
    // Absolute address of the variant's media playlist.
    [[nodiscard]] const QString &url() const { return m_url; }
    [[nodiscard]] int height() const { return m_height; }

    friend bool operator==(const HlsQuality &, const HlsQuality &) = default;

private:
    QString m_label;
    QString m_url;
    int m_height = 0;
};

// Reads a film's HLS master playlist from the processed-media store and lists its variants, one
// per picture height, best first. The media store is not the service API: its requests go
// through a plain client of their own, without the bearer token.
class HlsQualityService
{
public:
    // Never fails: a network failure, a status outside 200-299 or a playlist without variants
    // all give an empty list.
    QCoro::Task<QList<HlsQuality>> fetchQualities(QString masterUrl);

    // The variants announced by a master playlist's text, greatest height first. Relative
    // variant addresses are put after `masterUrl`'s folder as they stand, even when they begin
    // with "/".
    [[nodiscard]] static QList<HlsQuality> parseMasterPlaylist(const QString &text,
                                                               const QString &masterUrl);

private:
    QNetworkAccessManager &client();

    // Made on the first request and kept for the life of the application.
    std::unique_ptr<QNetworkAccessManager> m_client;
};

Q_DECLARE_METATYPE(HlsQuality)
