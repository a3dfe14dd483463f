#pragma once

#include "video_screen_controller.h"

#include <QQmlParserStatus>
#include <QVariant>

// The trailer player: plays the address it is given from the start, nothing more.
class AnnoncePlayerController : public VideoScreenController, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant routeData READ routeData WRITE setRouteData NOTIFY routeDataChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeDataChanged)

public:
    // Made by QML, with libmpv's player.
    explicit AnnoncePlayerController(QObject *parent = nullptr);
    AnnoncePlayerController(VideoPlayer *player, PreferenceStore *store, QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override { start(); }

    [[nodiscard]] QVariant routeData() const { return m_routeData; }
    // A map with the trailer's `url` and the `title` to show (empty when absent).
    void setRouteData(const QVariant &data);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString url() const;

    Q_INVOKABLE void start();

Q_SIGNALS:
    void routeDataChanged();

private:
    QCoro::Task<> initPlayer();

    QVariant m_routeData;
    bool m_started = false;
};
