#pragma once

#include "result.h"
#include "transfer_limits.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <stop_token>

class QNetworkAccessManager;

// A plain HTTP client for the media stores: no base address, no extra headers (the media stores
// are not the service API, so no token). A transfer that receives nothing for the time-out fails;
// a redirect never goes from https to http. Only an answer with a status from 200 to 299 is a
// success. The network manager is made on first use and kept, so successive requests to one
// host travel over one kept-alive connection.
class MediaClient
{
public:
    MediaClient();
    ~MediaClient();
    MediaClient(const MediaClient &) = delete;
    MediaClient &operator=(const MediaClient &) = delete;

    // The whole body as UTF-8 text (a playlist: TransferLimits::playlist()); an empty body is
    // empty text.
    QCoro::Task<Result<QString>> getText(QUrl url, std::stop_token stop = {});

    // A file saved by downloadToFile.
    struct Saved
    {
        qint64 bytes = 0;
        // From the request to the answer's headers, and to its last byte.
        std::chrono::nanoseconds waited {};
        std::chrono::nanoseconds took {};
    };

    // Streams the body into `target` as it arrives, through `target` + ".part", and renames it into
    // place only once the transfer is complete and as long as the server said, so a crash or a kill
    // never leaves a short file under the final name. A body longer than the server said or than
    // the file limit (TransferLimits::segment(): 256 MiB, 10 minutes in all), or one announced
    // longer than that limit or than the free space of the disk, is refused before or as it
    // arrives. A failed transfer leaves neither file behind. Answers the number of bytes written
    // and the times.
    QCoro::Task<Result<Saved>> downloadToFile(QUrl url, QString target, std::stop_token stop = {});

    // How long a transfer may go without receiving a byte (30 s); tests shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The limits of a text and of a file; tests lower them.
    void setTextLimits(TransferLimits limits) { m_textLimits = limits; }
    void setFileLimits(TransferLimits limits) { m_fileLimits = limits; }

private:
    QNetworkAccessManager &manager();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::chrono::milliseconds m_timeout = std::chrono::seconds(30);
    TransferLimits m_textLimits = TransferLimits::playlist();
    TransferLimits m_fileLimits = TransferLimits::segment();
};
