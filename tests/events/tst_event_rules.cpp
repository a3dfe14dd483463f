// Events, tickets and notifications as read from the service's answers; a ticket's status and
// the text of its code; the code itself scanned back, on screen and in the saved PDF; the
// calendar entry of an event.

#include "event_files.h"
#include "event_service.h"
#include "qr_code.h"
#include "test_support.h"
#include "ticket_format.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds an event whose date and place matter to a test; the title is fixed, and members not set
// here keep the defaults of EventItem. The arguments are read as UTF-8, so accented places
// survive.
EventItem eventOn(qint64 id, const char *date, const char *lieu = "Salle A")
{
    EventItem item;
    item.id = id;
    item.date = QString::fromUtf8(date);
    item.lieu = QString::fromUtf8(lieu);
    item.title = QStringLiteral("Nuit du cinéma");
    return item;
}

} // namespace

// Qt Test calls the private slots one after another and runs a slot once per row of the slot with
// the same name plus "_data". The class has no members: a test that writes files makes its own
// temporary folder, so no test depends on what another left. Where a ticket's validity is checked,
// the moment taken as now is passed in, which keeps the results independent of the clock.
class TestEventRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEventAnswers_data()
    {
        // The column names are the link to the test: QFETCH and QTEST look them up by name when it
        // runs, so renaming one here means renaming it there.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<EventItem>>("events");
        EventItem full;
        full.id = 12;
        full.date = QStringLiteral("2025-06-14 20:00:00");
        full.lieu = QStringLiteral("Salle A");
        full.title = QStringLiteral("Ciné-club");
        full.content = QStringLiteral("Débat");
        full.price = 5000;
        full.total = 100;
        full.image = QStringLiteral("a.jpg");
        full.annonce = QStringLiteral("a.mp4");
        // The line breaks inside the raw string fall between JSON tokens, where white space is
        // allowed.
        QTest::newRow("every member") << QByteArray(R"({"message": [{"id": 12, "date":
            "2025-06-14 20:00:00", "lieu": "Salle A", "title": "Ciné-club", "content": "Débat",
            "price": 5000, "total": 100, "image": "a.jpg", "annonce": "a.mp4"}]})")
                                      << QList<EventItem> {full};
        // Sets what should be read and leaves the rest at its default: " 12" gives 12 in spite of
        // the space and "5000" gives 5000, while 100.0 is expected to leave total untouched.
        EventItem texts;
        texts.id = 12;
        texts.price = 5000;
        QTest::newRow("numbers written as text, a real count")
            << QByteArray(R"({"message": [{"id": " 12", "price": "5000", "total": 100.0}]})")
            << QList<EventItem> {texts};
        QTest::newRow("a bare array") << QByteArray(R"([{"id": 1}])") << QList<EventItem>();
        // Reading is all or nothing: the first element is good, yet the wrong type in the second
        // drops both instead of giving a list with a hole.
        QTest::newRow("a number for a title empties the list")
            << QByteArray(R"({"message": [{"id": 1}, {"id": 2, "title": 7}]})")
            << QList<EventItem>();
        QTest::newRow("an element that is not an object")
            << QByteArray(R"({"message": [{"id": 1}, 3]})") << QList<EventItem>();
        // An answer that cannot be parsed gives the same empty list as one without events; the
        // caller gets no separate error from this result.
        QTest::newRow("a PHP warning, no JSON")
            << QByteArray("<b>Warning</b>: mysqli") << QList<EventItem>();
        QTest::newRow("no message") << QByteArray(R"({"error": "x"})") << QList<EventItem>();
    }

    void readsEventAnswers()
    {
        QFETCH(QByteArray, answer);
        QTEST(EventService::readEvents(answer), "events");
    }

    void readsTicketsAndNotifications()
    {
        // A notice in place of the list; a ticket without its number; a null date.
        QCOMPARE(EventService::readTickets(R"({"message": "Aucun ticket"})"), QList<TicketItem>());
        // The event's id arrives as text and still reads as 4, the payment and account ids have no
        // place in the expected item, and the absent number becomes 0.
        const QList<TicketItem> tickets = EventService::readTickets(
            R"({"message": [{"id": 31, "id_event": "4", "id_paiement": 9, "id_compte": 2}]})");
        QCOMPARE(tickets, (QList<TicketItem> {TicketItem {.id = 31, .idEvent = 4, .numero = 0}}));
        const QList<NotificationItem> notifications = EventService::readNotifications(
            R"({"message": [{"id": 1, "title": "Offre", "date": null, "content": "PREMIUM"},
                            {"title": "Maintenance", "date": "hier", "content": ""}]})");
        QCOMPARE(notifications,
                 (QList<NotificationItem> {
                     NotificationItem {.title = "Offre", .date = {}, .content = "PREMIUM"},
                     NotificationItem {.title = "Maintenance", .date = "hier", .content = {}}}));
        // One content of the wrong type empties the list here too, unlike the null date above,
        // which is accepted as an empty one.
        QCOMPARE(EventService::readNotifications(R"({"message": [{"content": ["x"]}]})"),
                 QList<NotificationItem>());
    }

    void tellsWhetherAnEventIsToCome_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("toCome");
        QTest::newRow("tomorrow") << "2025-06-15 20:00:00" << true;
        QTest::newRow("a second later") << "2025-06-14 20:00:01" << true;
        // The comparison is strict: an event starting at this very second is no longer to come,
        // while one second later still is.
        QTest::newRow("now") << "2025-06-14 20:00:00" << false;
        QTest::newRow("yesterday") << "2025-06-13 20:00:00" << false;
        // The day is after the reference moment, so it is the missing time that makes this false:
        // a date without hours does not count as valid.
        QTest::newRow("a day alone") << "2025-06-15" << false;
        // What follows the seconds is ignored, the zone name included.
        QTest::newRow("text after the seconds") << "2025-06-15 20:00:00.000 GMT" << true;
        QTest::newRow("no such day") << "2025-02-30 20:00:00" << false;
        QTest::newRow("empty") << "" << false;
    }

    void tellsWhetherAnEventIsToCome()
    {
        QFETCH(QString, date);
        // Local time on purpose: the rows one second apart hold in any time zone only if the
        // event's date is read as local time too.
        const QDateTime now(QDate(2025, 6, 14), QTime(20, 0), Qt::LocalTime);
        QTEST(TicketFormat::isDateValid(date, now), "toCome");
    }

    void sheetStatusAndPayload_data()
    {
        QTest::addColumn<QList<EventItem>>("events");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payload");
        // The test looks up event 4 and takes 10 June at noon as now, so 14 June lies ahead. The
        // spaces before "ID" and "Statut" are part of the expected text.
        QTest::newRow("to come")
            << QList<EventItem> {eventOn(4, "2025-06-14 20:00:00")} << "Valide"
            << "Ticket N°:1204\nDate :2025-06-14 20:00:00\nLieu :Salle A\n ID :31\n Statut :Valide";
        QTest::newRow("past") << QList<EventItem> {eventOn(4, "2025-06-01 20:00:00")} << "Expiré"
                              << "Ticket N°:1204\nDate :2025-06-01 20:00:00\nLieu :Salle A\n ID "
                                 ":31\n Statut :Expiré";
        // Event 5 does not match the ticket's 4. The labels stay in the text with nothing after
        // them, and the status is neither valid nor expired.
        QTest::newRow("not found")
            << QList<EventItem> {eventOn(5, "2025-06-14 20:00:00")} << "Inconnu"
            << "Ticket N°:1204\nDate :\nLieu :\n ID :31\n Statut :Inconnu";
        // The first match decides: 1 June at Salle B gives "Expiré", although the second event, on
        // 14 June, would give "Valide".
        QTest::newRow("the first of two with the same id")
            << QList<EventItem> {eventOn(4, "2025-06-01 20:00:00", "Salle B"),
                                 eventOn(4, "2025-06-14 20:00:00")}
            << "Expiré"
            << "Ticket N°:1204\nDate :2025-06-01 20:00:00\nLieu :Salle B\n ID :31\n Statut :Expiré";
    }

    void sheetStatusAndPayload()
    {
        QFETCH(QList<EventItem>, events);
        const TicketItem ticket {.id = 31, .idEvent = 4, .numero = 1204};
        const TicketSheet sheet = TicketFormat::sheet(
            ticket, events, QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::LocalTime));
        QTEST(sheet.status, "status");
        QFETCH(QString, payload);
        // Compared as UTF-8 because those are the bytes a scanner gets back from the code.
        QCOMPARE(sheet.payload.toUtf8(), payload.toUtf8());
        // The flag must agree with the text: false for an expired ticket and for an unknown event
        // alike.
        QCOMPARE(sheet.valid, sheet.status == QStringLiteral("Valide"));
    }

    void theCodeIsByteModeAtLevelLInTheSmallestVersion()
    {
        // 87 characters, of which the degree sign and three accented letters take two bytes each:
        // 87 + 4 gives the 91 bytes counted below. Changing this text can change the expected
        // version.
        const QString payload = QStringLiteral(
            "Ticket N°:1204\nDate :2025-06-14 20:00:00\nLieu :Théâtre de Ségou\n ID :31\n "
            "Statut :Valide");
        const auto code = QrCodes::encode(payload);
        QVERIFY(code);
        QCOMPARE(code->getErrorCorrectionLevel(), qrcodegen::QrCode::Ecc::LOW);
        // 91 bytes: version 5 at level L holds 106, version 4 only 78.
        QCOMPARE(payload.toUtf8().size(), 91);
        QCOMPARE(code->getVersion(), 5);
        // Level and version describe the code's matrix; scanning the drawn image shows that the
        // bytes also survive the drawing.
        const auto scanned = TestSupport::scanQrCode(QrCodes::image(payload, 200, 10));
        QVERIFY(scanned);
        QCOMPARE(*scanned, payload.toUtf8());
    }

    void theSavedTicketScans()
    {
        QTemporaryDir dir;
        const TicketItem ticket {.id = 31, .idEvent = 4, .numero = 1204};
        const TicketSheet sheet
            = TicketFormat::sheet(ticket, {eventOn(4, "2025-06-14 20:00:00", "Théâtre de Ségou")},
                                  QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::LocalTime));
        // The temporary folder is empty, so saving has to create "Documents" itself.
        const SavedFile saved = EventFiles::saveTicket(ticket, sheet, dir.filePath("Documents"));
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.path, dir.filePath("Documents/ticket-31-1204.pdf"));
        QVERIFY(saved.message.contains(saved.path));

        QProcess render;
        // Needs Poppler's pdftoppm on the path. With -singlefile the page number is left out of
        // the output name, so the picture is exactly page.png; -r sets 150 dots per inch.
        render.start("pdftoppm",
                     {"-r", "150", "-png", "-singlefile", saved.path, dir.filePath("page")});
        // Also false when the program could not be started, so a missing tool fails here and not
        // at the scan.
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        const auto scanned = TestSupport::scanQrCode(QImage(dir.filePath("page.png")));
        QVERIFY(scanned);
        QCOMPARE(*scanned, sheet.payload.toUtf8());

        // A folder that cannot be made says so and writes nothing.
        QFile blocker(dir.filePath("file"));
        // Opening creates a plain file, and no folder can be made beneath a file whatever the
        // user's rights, so the refusal does not depend on permissions.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        const SavedFile refused = EventFiles::saveTicket(ticket, sheet, dir.filePath("file/sub"));
        QVERIFY(!refused.ok);
        QVERIFY(!refused.message.isEmpty());
    }

    // A saved ticket takes a name of its own and leaves whatever the folder holds as it was.
    // What is there already: "name" a file, "name/" a folder, "name@" a link to nowhere.
    void aSavedTicketReplacesNothing_data()
    {
        QTest::addColumn<TicketItem>("ticket");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        const TicketItem ticket {.id = 31, .idEvent = 4, .numero = 1204};
        QTest::newRow("empty folder") << ticket << QStringList() << "ticket-31-1204.pdf";
        // The ticket's id is part of the name, so two tickets sharing number 1204 do not collide
        // and no suffix is needed.
        QTest::newRow("the same number at another event")
            << TicketItem {.id = 57, .idEvent = 9, .numero = 1204}
            << QStringList {"ticket-31-1204.pdf"} << "ticket-57-1204.pdf";
        QTest::newRow("saved before")
            << ticket << QStringList {"ticket-31-1204.pdf"} << "ticket-31-1204 (2).pdf";
        QTest::newRow("saved twice before")
            << ticket << QStringList {"ticket-31-1204.pdf", "ticket-31-1204 (2).pdf"}
            << "ticket-31-1204 (3).pdf";
        // The lowest free number is taken, not one past the highest: with (3) present and (2)
        // absent, the result is (2).
        QTest::newRow("a gap is filled")
            << ticket << QStringList {"ticket-31-1204.pdf", "ticket-31-1204 (3).pdf"}
            << "ticket-31-1204 (2).pdf";
        QTest::newRow("a folder of that name")
            << ticket << QStringList {"ticket-31-1204.pdf/"} << "ticket-31-1204 (2).pdf";
        // An existence check that follows links reports a dangling one as absent, and writing
        // through it would create its target. The name must count as taken all the same.
        QTest::newRow("a link to nowhere")
            << ticket << QStringList {"ticket-31-1204.pdf@"} << "ticket-31-1204 (2).pdf";
    }

    void aSavedTicketReplacesNothing()
    {
        QFETCH(TicketItem, ticket);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        for (const QString &name : existing) {
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(folder.mkdir(name.chopped(1)));
            } else if (name.endsWith(QLatin1Char('@'))) {
                // The first argument is the target, which is never created; the link itself takes
                // the name without its marker.
                QVERIFY(QFile::link(dir.filePath("nowhere"), folder.filePath(name.chopped(1))));
            } else {
                QFile file(folder.filePath(name));
                // Each file holds its own name as content, so any overwriting shows in the
                // comparison at the end. The file closes with this scope, before the ticket is
                // saved.
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0);
            }
        }
        // With no events to search, the ticket's event cannot be found; this test is about names
        // and files, so the current time does no harm.
        const TicketSheet sheet = TicketFormat::sheet(ticket, {}, QDateTime::currentDateTime());
        const SavedFile saved = EventFiles::saveTicket(ticket, sheet, dir.path());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.path, folder.filePath(expected));
        QVERIFY(QFile(saved.path).size() > 0);
        // Nothing that was there has changed, and the link still leads nowhere.
        for (const QString &name : existing) {
            if (name.endsWith(QLatin1Char('@'))) {
                // isSymLink looks at the link itself, while the check after it looks for the
                // target that a write through the link would have made.
                QVERIFY(QFileInfo(folder.filePath(name.chopped(1))).isSymLink());
                QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
            } else if (!name.endsWith(QLatin1Char('/'))) {
                QFile file(folder.filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), name.toUtf8());
            }
        }
    }

    void calendarEntry()
    {
        // The zone suffix and the comma are deliberate: the first must not reach the start time,
        // the second must come out escaped.
        EventItem item = eventOn(4, "2025-06-14 20:30:00 GMT", "Salle A, Dakar");
        item.title = QStringLiteral("Ciné-concert ; kora");
        // Holds a line break and commas to escape, and is long enough that its line has to be
        // folded.
        item.content = QStringLiteral("Première partie\nà 20 h, puis débat avec l'équipe du "
                                      "film, les musiciens et le public venu nombreux");
        // A fixed UTC stamp makes the text repeatable, which the byte comparison with the saved
        // file relies on.
        const QDateTime stamp(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
        const QByteArray text = EventFiles::calendarEntry(item, stamp);
        const QList<QByteArray> lines = text.split('\n');
        QVERIFY(text.endsWith("END:VCALENDAR\r\n"));
        // The calendar format allows 75 bytes a line without its ending; splitting at the line
        // feed leaves the carriage return, hence 76. The last piece, after the final line feed, is
        // empty.
        for (const QByteArray &line : lines)
            QVERIFY2(line.size() <= 76 && (line.isEmpty() || line.endsWith('\r')), line);
        // Unfolded, the values read back escaped, the start in floating local time.
        const QString unfolded = QString::fromUtf8(text).remove(QStringLiteral("\r\n "));
        // No Z at the end, although the event's date said GMT: 20:30 is kept as written. The
        // stamp, given in UTC, does carry one.
        QVERIFY(unfolded.contains("DTSTART:20250614T203000\r\n"));
        QVERIFY(unfolded.contains("DTSTAMP:20250601T080000Z\r\n"));
        QVERIFY(unfolded.contains("SUMMARY:Ciné-concert \\; kora\r\n"));
        QVERIFY(unfolded.contains("LOCATION:Salle A\\, Dakar\r\n"));
        QVERIFY(unfolded.contains("DESCRIPTION:Première partie\\nà 20 h\\, puis débat"));
        // The identifier is built from the event's id and not from the stamp, so it stays the same
        // when the entry is made again.
        QVERIFY(unfolded.contains("UID:evenement-4@zelvano\r\n"));

        QTemporaryDir dir;
        const SavedFile saved = EventFiles::saveCalendarEntry(item, dir.path(), stamp);
        QVERIFY(saved.ok);
        QFile file(saved.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
        // Without a time of day there is no start to write, so saving must report failure.
        item.date = QStringLiteral("2025-06-14");
        QVERIFY(!EventFiles::saveCalendarEntry(item, dir.path(), stamp).ok);
    }

    void filesGoToTheFoldersTheyWereMadeWith()
    {
        QTemporaryDir dir;
        // The first folder is for calendar entries, the second for tickets. The calls below name
        // no folder, so swapping the arguments would make both path checks fail.
        const EventFiles files(dir.filePath("Téléchargements"), dir.filePath("Documents"));
        const SavedFile entry = files.saveCalendarEntry(eventOn(4, "2025-06-14 20:30:00", "Dakar"));
        QVERIFY2(entry.ok, qPrintable(entry.message));
        QCOMPARE(QFileInfo(entry.path).dir().path(), dir.filePath("Téléchargements"));
        const TicketItem ticket {.id = 31, .idEvent = 4, .numero = 1204};
        const SavedFile sheet = files.saveTicket(
            ticket, TicketFormat::sheet(ticket, {}, QDateTime::currentDateTime()));
        QVERIFY2(sheet.ok, qPrintable(sheet.message));
        QCOMPARE(sheet.path, dir.filePath("Documents/ticket-31-1204.pdf"));
    }
};

// Defines main, which creates the application object and runs the slots. The generated moc code is
// included after it because the class is declared in this source file and must be complete by
// then.
QTEST_MAIN(TestEventRules)
#include "tst_event_rules.moc"
