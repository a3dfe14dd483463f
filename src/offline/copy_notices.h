#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class DownloadManager;
class RentalDownloadService;

// When the viewer hears of an offline copy outside the application's window.
namespace CopyNoticeRules {

inline constexpr std::chrono::hours expiryLead {6};

// "« Kora » est disponible hors ligne"
[[nodiscard]] QString availableText(const QString &title);
// "« Kora » expire dans 6 h", the hours left counted up to a whole one (one at least).
[[nodiscard]] QString expiryText(const QString &title, std::chrono::milliseconds remaining);
// When a copy expiring at `expiresAt` is told of its coming end.
[[nodiscard]] QDateTime expiryNoticeAt(const QDateTime &expiresAt);
// Whether that notice is due at `now`: from six hours before the end to the end, unless it was
// given already for this copy (`noticedExpiry`, the expiry the last notice of the film was for).
[[nodiscard]] bool expiryNoticeDue(const QDateTime &expiresAt, const QDateTime &now,
                                   const std::optional<QDateTime> &noticedExpiry);

} // namespace CopyNoticeRules

// Tells the viewer through the desktop when a copy becomes available offline, and six hours
// before a copy expires, once per copy.
class CopyNotices : public QObject
{
    Q_OBJECT

public:
    using Notify = std::function<void(const QString &text)>;

    CopyNotices(RentalDownloadService &rentals, DownloadManager &downloads, Notify notify,
                QObject *parent = nullptr);

    // Follows the copies from now on: the notices due are given, the next one is awaited.
    void start();
    // Gives the expiry notices due by the service's clock and waits for the next one.
    void check();
    // When check() runs next by itself.
    [[nodiscard]] const QTimer &timer() const { return m_timer; }

    // Even when nothing is due, the copies are looked at again after this long: a computer that
    // slept lets a timer run late.
    static constexpr std::chrono::hours longestWait {1};

private:
    void follow(qint64 movieId);

    RentalDownloadService &m_rentals;
    DownloadManager &m_downloads;
    Notify m_notify;
    QTimer m_timer;
};
