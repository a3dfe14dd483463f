#pragma once

#include "result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PreferenceStore;
class VideoPlayer;

// What the film player and the trailer player share: one player owned by the screen, the error
// text that replaces the picture when the media cannot be opened, and the volume the viewer
// chose, which carries over to the next film and the next run.
class VideoScreenController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(VideoPlayer *player READ player CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr auto volumeKey = "player_volume";

    // Takes ownership of `player`.
    VideoScreenController(VideoPlayer *player, PreferenceStore *store, QObject *parent);
    ~VideoScreenController() override;

    [[nodiscard]] VideoPlayer *player() const { return m_player; }
    [[nodiscard]] const QString &errorText() const { return m_errorText; }

Q_SIGNALS:
    void errorTextChanged();

protected:
    // Opens `address` from `startMs`; on failure shows `failureText` followed by a line break and
    // the failure's description. False when it failed or the screen closed meanwhile.
    QCoro::Task<bool> openMedia(QString address, qint64 startMs, QString failureText);
    void showFailure(const QString &failureText, const Failure &failure);

private:
    VideoPlayer *m_player;
    PreferenceStore *m_store;
    QString m_errorText;
};
