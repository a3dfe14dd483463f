#pragma once

#include "event_records.h"
#include "ticket_format.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// What saving a file came to: where it went, and the sentence that tells the user.
class SavedFile
{
    Q_GADGET
    QML_VALUE_TYPE(savedFile)
    Q_PROPERTY(bool ok MEMBER ok CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)

public:
    bool ok = false;
    QString path;
    QString message;
};

// Files a viewer keeps of an event: a calendar entry (iCalendar, RFC 5545) in the downloads
// folder, and a printable PDF of a ticket with its code in the documents folder. Names are made
// of numbers (the event's id; the ticket's id and number), never of the service's texts, and a
// file already there is never replaced: the new one is saved beside it as "name (2)". Usable from
// C++ and, as the singleton EventFiles, from QML, in the folders it was made with (those of the
// process' context).
class EventFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    EventFiles(QString downloadsDir, QString documentsDir, QObject *parent = nullptr);
    static EventFiles *create(QQmlEngine *, QJSEngine *);

    // The iCalendar text: one event starting at its date in local (floating) time; empty when
    // the date does not read (TicketFormat::eventDate).
    [[nodiscard]] static QByteArray calendarEntry(const EventItem &event, const QDateTime &stamp);
    [[nodiscard]] static SavedFile saveCalendarEntry(const EventItem &event, const QString &folder,
                                                     const QDateTime &stamp);
    [[nodiscard]] static SavedFile saveTicket(const TicketItem &ticket, const TicketSheet &sheet,
                                              const QString &folder);

    // The entry in the downloads folder, the ticket in the documents folder.
    Q_INVOKABLE [[nodiscard]] SavedFile saveCalendarEntry(const EventItem &event) const;
    Q_INVOKABLE [[nodiscard]] SavedFile saveTicket(const TicketItem &ticket,
                                                   const TicketSheet &sheet) const;

private:
    QString m_downloadsDir;
    QString m_documentsDir;
};
