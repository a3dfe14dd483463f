#pragma once

#include "media_client.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A rendition a variant plays with (an #EXT-X-MEDIA of a group its tag names): the tag as the
// master writes it, and the absolute address of its media playlist, empty when the tag names none
// (the sound or captions then travel in the variant's own segments).
struct HlsRendition
{
    QString tag;
    QString url;

    friend bool operator==(const HlsRendition &, const HlsRendition &) = default;
};

// One selectable variant of a stream: a distinct picture height and its media playlist.
class HlsQuality
{
    Q_GADGET
    QML_VALUE_TYPE(hlsQuality)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
    Q_PROPERTY(qint64 bandwidth READ bandwidth CONSTANT)

public:
    HlsQuality() = default;
    HlsQuality(QString url, int height, qint64 bandwidth, QString tag = {},
               QList<HlsRendition> renditions = {});

    // "1080p".
    [[nodiscard]] const QString &label() const { return m_label; }
    // Absolute address of the variant's media playlist.
    [[nodiscard]] const QString &url() const { return m_url; }
    [[nodiscard]] int height() const { return m_height; }
    // The variant's BANDWIDTH in bits per second, 0 when the tag has none; the offline copy
    // estimates its size from it.
    [[nodiscard]] qint64 bandwidth() const { return m_bandwidth; }
    // The variant's #EXT-X-STREAM-INF line as the master writes it.
    [[nodiscard]] const QString &tag() const { return m_tag; }
    // The sound, picture, subtitles and captions of the groups the tag names, in master order.
    [[nodiscard]] const QList<HlsRendition> &renditions() const { return m_renditions; }

    friend bool operator==(const HlsQuality &, const HlsQuality &) = default;

private:
    QString m_label;
    QString m_url;
    int m_height = 0;
    qint64 m_bandwidth = 0;
    QString m_tag;
    QList<HlsRendition> m_renditions;
};

// Reads a stream's HLS master playlist and lists its variants, one per picture height, best first.
// The player offers them next to "Auto"; the offline copy takes the last, the smallest.
class HlsQualityService
{
public:
    // Never fails: a network failure, a status outside 2xx, a stop or a text that is not a master
    // playlist all give an empty list. Nothing is kept between calls.
    QCoro::Task<QList<HlsQuality>> fetchQualities(QString masterUrl, std::stop_token stop = {});

    // Whether a variant's address may be played: an http or https address with a host, never
    // http under an https master.
    [[nodiscard]] static bool isAllowedVariant(const QUrl &variant, const QUrl &master);
    // The variants of a master playlist's text, greatest height first. Relative addresses are
    // appended to `base` as they stand (a leading "/" included), absolute "http" ones kept; an
    // address that is not allowed (above) is left out. Renditions' addresses are resolved the same
    // way and kept as they are: only a copy fetches them itself.
    [[nodiscard]] static QList<HlsQuality> parseMasterPlaylist(const QString &text,
                                                               const QString &base);
    // The address up to and including its last "/", empty when it has none: where relative
    // playlist lines are resolved.
    [[nodiscard]] static QString baseAddress(const QString &url);

private:
    MediaClient m_client;
};
