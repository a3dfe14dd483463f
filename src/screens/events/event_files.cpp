/*
 * Builds the two files a viewer can keep, an iCalendar entry and a ticket PDF, entirely in memory
 * before touching the disk. An unreadable date or a text that cannot be encoded therefore ends in
 * a failure message with no file made. Both savers hand their finished bytes to writeFile, which
 * picks a free name and reports the outcome as a SavedFile. The static functions take folder and
 * time from the caller; the member overloads fill in the stored folders and the present time.
 */
#include "event_files.h"

#include "app_context.h"
#include "qr_code.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace {

// A text value of iCalendar: backslash, semicolon, comma and line ends escaped.
QString calendarText(QString text)
{
    // The backslash has to go first, since the later steps add backslashes of their own: "a;b"
    // becomes "a\;b", and escaping backslashes after that would double the new one.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    text.replace(QLatin1Char(','), QStringLiteral("\\,"));
    // A CRLF pair gives one escape, and any lone carriage return is dropped at the end. No raw
    // line end may survive here, or a title's second line would be read as a calendar property of
    // its own.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

// One content line, folded so that no line is longer than 75 octets, never inside a character.
QByteArray contentLine(const QString &line)
{
    // The limit counts octets, not characters, so folding works on the UTF-8 bytes. With 80 ASCII
    // letters, the first line takes 75 and the second holds a space and the other 5.
    const QByteArray utf8 = line.toUtf8();
    QByteArray folded;
    int lineLength = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        qsizetype next = i + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so next stops at the start of the
        // following one and the whole character moves together.
        while (next < utf8.size() && (static_cast<uchar>(utf8[next]) & 0xC0) == 0x80)
            ++next;
        if (lineLength + (next - i) > 75) {
            folded += "\r\n ";
            // The space that marks a continuation counts towards its line, which leaves 74 octets
            // for text.
            lineLength = 1;
        }
        folded += utf8.mid(i, next - i);
        lineLength += int(next - i);
        i = next;
    }
    return folded + "\r\n";
}

// How many files of one name a folder may hold before saving gives up.
constexpr int maxCopies = 999;

SavedFile failure(const QString &why)
{
    return {.ok = false, .path = {}, .message = why};
}

// A name that no file in the folder has yet: the name itself, else the name with " (2)",
// " (3)"... before its extension, as desktop programs do. The file is created with the name
// (O_EXCL), so a file that appears between the look and the write is never replaced either.
SavedFile writeFile(const QString &folder, const QString &name, const QByteArray &bytes,
                    const QString &what)
{
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("Impossible de créer le dossier %1").arg(folder));
    const QDir dir(folder);
    // The copy number goes before the last dot: "ticket-4-12.pdf" gives "ticket-4-12 (2).pdf". The
    // name must have an extension, or the copies would end in a bare dot.
    const QFileInfo named(name);
    for (int copy = 1; copy <= maxCopies; ++copy) {
        const QString path = dir.filePath(copy == 1 ? name
                                                    : QStringLiteral("%1 (%2).%3")
                                                          .arg(named.completeBaseName())
                                                          .arg(copy)
                                                          .arg(named.suffix()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another try; a refused permission or a full disk would
            // fail the same way for each copy. The link test is needed because exists() follows
            // links and says no for a dangling one, while the exclusive open still refuses it.
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink())
                continue;
            return failure(
                QStringLiteral("Impossible d'enregistrer %1 : %2").arg(what, file.errorString()));
        }
        // QFile buffers its writes, so without the flush a full disk could go unnoticed until the
        // file closes, after success was reported.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // The reason is read before remove(), which resets the file's error. Removing the file
            // keeps a truncated entry or ticket from staying under a good name.
            const QString why = file.errorString();
            file.remove();
            return failure(QStringLiteral("Impossible d'enregistrer %1 : %2").arg(what, why));
        }
        return {.ok = true,
                .path = path,
                .message = QStringLiteral("%1 enregistré dans %2").arg(what, path)};
    }
    return failure(
        QStringLiteral("Impossible d'enregistrer %1 : trop de fichiers du même nom").arg(what));
}

} // namespace

QByteArray EventFiles::calendarEntry(const EventItem &event, const QDateTime &stamp)
{
    // The date is the one field that can make the entry fail; the empty result is what
    // saveCalendarEntry tests for.
    const auto start = TicketFormat::eventDate(event.date);
    if (!start)
        return {};
    QByteArray text;
    // DTSTAMP is converted to UTC because its format ends in a literal Z, while DTSTART keeps the
    // local clock time without a suffix: 20:00:00 gives T200000. The UID depends on the event's id
    // alone, so saving an event again yields the same identifier. The free texts go through
    // calendarText, and each line through contentLine.
    for (const QString &line : {
             QStringLiteral("BEGIN:VCALENDAR"),
             QStringLiteral("VERSION:2.0"),
             QStringLiteral("PRODID:-//ZELVANO//Evenements//FR"),
             QStringLiteral("BEGIN:VEVENT"),
             QStringLiteral("UID:evenement-%1@zelvano").arg(event.id),
             QStringLiteral("DTSTAMP:")
                 + stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
             QStringLiteral("DTSTART:") + start->toString(QStringLiteral("yyyyMMdd'T'HHmmss")),
             QStringLiteral("SUMMARY:") + calendarText(event.title),
             QStringLiteral("LOCATION:") + calendarText(event.lieu),
             QStringLiteral("DESCRIPTION:") + calendarText(event.content),
             QStringLiteral("END:VEVENT"),
             QStringLiteral("END:VCALENDAR"),
         })
        text += contentLine(line);
    return text;
}

SavedFile EventFiles::saveCalendarEntry(const EventItem &event, const QString &folder,
                                        const QDateTime &stamp)
{
    const QByteArray entry = calendarEntry(event, stamp);
    if (entry.isEmpty())
        return failure(QStringLiteral("La date de l'événement est illisible"));
    return writeFile(folder, QStringLiteral("evenement-%1.ics").arg(event.id), entry,
                     QStringLiteral("Événement"));
}

SavedFile EventFiles::saveTicket(const TicketItem &ticket, const TicketSheet &sheet,
                                 const QString &folder)
{
    // Encoding comes first, so a payload that cannot be drawn leaves neither a folder nor a file
    // behind.
    const auto code = QrCodes::encode(sheet.payload);
    if (!code)
        return failure(QStringLiteral("Le code du ticket ne peut pas être dessiné"));
    // The inner block matters: leaving it destroys the painter, the writer and the buffer in that
    // order, which finishes the document. Read before that, these bytes would be an incomplete
    // PDF.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Ticket N° %1").arg(ticket.numero));
        writer.setCreator(QStringLiteral("ZELVANO"));
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        QPainter painter(&writer);
        // The viewport is the area inside the margins, in device pixels. A5 is 148 x 210 mm, so
        // 118 x 180 mm remain, about 1394 x 2126 pixels at 300 dpi.
        const QRectF page = painter.viewport();
        // Pixels per millimetre: 300 / 25.4, about 11.8.
        const qreal mm = writer.resolution() / 25.4;
        qreal y = 0;
        // Draws a centred, wrapped text at y and moves y below it by the height it took plus 3 mm,
        // so a long title pushes down what follows. The order of the calls is the order on the
        // page, and no second page is ever started.
        const auto line = [&](const QString &text, qreal points, bool bold) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(points);
            font.setBold(bold);
            painter.setFont(font);
            const QRectF box(0, y, page.width(), page.height() - y);
            const QRectF used
                = painter.boundingRect(box, Qt::AlignHCenter | Qt::TextWordWrap, text);
            painter.drawText(box, Qt::AlignHCenter | Qt::TextWordWrap, text);
            y += used.height() + 3 * mm;
        };
        line(QStringLiteral("ZELVANO"), 14, true);
        line(QStringLiteral("Ticket N° %1").arg(ticket.numero), 18, true);
        const qreal side = 70 * mm;
        QrCodes::paint(painter, QRectF((page.width() - side) / 2, y, side, side), 4 * mm, *code);
        // The code is not drawn through line(), so y is moved by hand: 70 mm of code and 6 mm of
        // space.
        y += side + 6 * mm;
        // A ticket whose event was not found still gets its PDF, without title, place and date.
        if (sheet.event) {
            line(sheet.event->title, 13, true);
            line(QStringLiteral("Lieu : ") + sheet.event->lieu, 11, false);
            line(QStringLiteral("Date : ") + sheet.event->date, 11, false);
        }
        line(QStringLiteral("Statut : ") + sheet.status, 11, true);
        line(QStringLiteral("ID : %1").arg(ticket.id), 10, false);
    }
    // Ticket numbers may repeat from one event to another: the id keeps two tickets apart.
    return writeFile(folder, QStringLiteral("ticket-%1-%2.pdf").arg(ticket.id).arg(ticket.numero),
                     pdf, QStringLiteral("Ticket"));
}

EventFiles::EventFiles(QString downloadsDir, QString documentsDir, QObject *parent)
    : QObject(parent)
    , m_downloadsDir(std::move(downloadsDir))
    , m_documentsDir(std::move(documentsDir))
{ }

// QML calls this factory for the singleton, as the constructor needs folders. The object has no
// parent because the engine takes ownership of it.
EventFiles *EventFiles::create(QQmlEngine *, QJSEngine *)
{
    const AppContext *context = AppContext::instance();
    return new EventFiles(context->downloadsDir(), context->documentsDir());
}

SavedFile EventFiles::saveCalendarEntry(const EventItem &event) const
{
    return saveCalendarEntry(event, m_downloadsDir, QDateTime::currentDateTime());
}

SavedFile EventFiles::saveTicket(const TicketItem &ticket, const TicketSheet &sheet) const
{
    return saveTicket(ticket, sheet, m_documentsDir);
}
