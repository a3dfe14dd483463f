/*
 * Sends one view report through the movie service to a local recording server and compares the raw
 * POST body, so field order and escaping count as well as values.
 */
#include "movie_service.h"
#include "recording_server.h"
#include "test_support.h"

#include <QCoroTask>
#include <QTest>

using namespace TestSupport;

class TestViewReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postsTheFormInOrder();
};

void TestViewReport::postsTheFormInOrder()
{
    RecordingServer server;
    server.answer(QStringLiteral("newView"), "{}");
    TestContext context(AppContext::Options {.apiBaseUrl = server.apiBaseUrl()});
    // Each part below ten shows the zero padding: 7:5:3 must go out as 07:05:03, its colons as %3A
    // and the space before it as %20.
    const QDateTime sentAt(QDate(2024, 3, 9), QTime(7, 5, 3));

    QCoro::waitFor(context.context().movieService().addView(12, 345, 61, sentAt));

    const auto requests = server.requestsTo(QStringLiteral("newView"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArrayLiteral("POST"));
    QCOMPARE(
        requests[0].body,
        QByteArrayLiteral("duree=61&date=2024-03-09%2007%3A05%3A03&id_movie=12&id_compte=345"));
}

QTEST_GUILESS_MAIN(TestViewReport)
#include "tst_view_report.moc"
