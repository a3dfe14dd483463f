// The shared web view of the service's pages: progress while a page loads, the error panel with
// a working "Réessayer" (and reload) when it cannot be loaded, the limits of its private profile
// (no local files, no invalid certificates, nothing kept on disk), and a view kept to one site
// sending other sites to the system's browser.

#include "recording_server.h"
#include "test_support.h"

#include <QDesktopServices>
#include <QMetaMethod>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::RecordingServer;

namespace {

const QByteArray termsPage = "<!doctype html><html><head><title>Conditions</title></head>"
                             "<body><h1>Conditions d'utilisation</h1></body></html>";

// A window holding one SecureWebView (objectName "secureView") on the given address.
class ViewWindow
{
public:
    // `site`: an address of the site the view is kept to; empty, none.
    explicit ViewWindow(const QUrl &url, const QUrl &site = {})
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_engine.setInitialProperties(
            {{QStringLiteral("address"), url}, {QStringLiteral("site"), site}});
        m_engine.loadData(R"(
            import QtQuick
            import Zelvano
            Window {
                id: win
                property url address
                property url site
                width: 800; height: 600; visible: true
                SecureWebView {
                    objectName: "secureView"; anchors.fill: parent; url: address
                    site: win.site
                }
            })");
        if (m_engine.rootObjects().isEmpty())
            qFatal("the web view window did not load");
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
        m_view = m_window->findChild<QQuickItem *>(QStringLiteral("secureView"));
    }

    [[nodiscard]] QQuickItem *view() const { return m_view; }
    [[nodiscard]] QObject *webView() const { return m_view->property("view").value<QObject *>(); }
    [[nodiscard]] QQuickItem *item(const QString &name) const
    {
        return TestSupport::findAll(m_window->contentItem(), name).value(0);
    }

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_view = nullptr;
};

// A signal of a QML type by its name (the web engine's view class is not public).
QMetaMethod signal(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == name)
            return meta->method(i);
    }
    return {};
}

} // namespace

class TestSecureWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsProgressWhileThePageLoads();
    void unreachablePageGivesErrorPanelAndRetryLoadsIt_data();
    void unreachablePageGivesErrorPanelAndRetryLoadsIt();
    void otherSitesOpenInTheSystemBrowser();
    void refusesScriptAndSignInDialogs();
    void refusesLocalFiles();
    void rejectsInvalidCertificate();
};

void TestSecureWebView::showsProgressWhileThePageLoads()
{
    RecordingServer server;
    server.answer(QStringLiteral("cgu"), termsPage);
    server.hold(QStringLiteral("cgu"));
    ViewWindow window(server.pageUrl(QStringLiteral("cgu")));

    QTRY_COMPARE(server.heldCount(), 1);
    QVERIFY(window.view()->property("loading").toBool());
    QVERIFY(window.item(QStringLiteral("webProgress")));
    QVERIFY(!window.item(QStringLiteral("webError")));

    server.release();
    QTRY_VERIFY(!window.view()->property("loading").toBool());
    QCOMPARE(window.webView()->property("title").toString(), QStringLiteral("Conditions"));
    QVERIFY(!window.item(QStringLiteral("webProgress")));
    QVERIFY(!window.view()->property("failed").toBool());
}

void TestSecureWebView::unreachablePageGivesErrorPanelAndRetryLoadsIt_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Réessayer") << true;
    QTest::newRow("the title bar's refresh") << false;
}

void TestSecureWebView::unreachablePageGivesErrorPanelAndRetryLoadsIt()
{
    QFETCH(bool, byButton);
    TestSupport::RefusingPort port;
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/cgu").arg(port.port()));
    ViewWindow window(address);

    QTRY_VERIFY_WITH_TIMEOUT(window.view()->property("failed").toBool(), 60000);
    QVERIFY(window.item(QStringLiteral("webError")));
    QVERIFY(!window.item(QStringLiteral("webView")));
    QQuickItem *retry = window.item(QStringLiteral("retryButton"));
    QVERIFY(retry);
    QCOMPARE(retry->property("text").toString(), QStringLiteral("Réessayer"));

    // The service is back: "Réessayer", or the refresh of the page's title bar, loads the page.
    RecordingServer server(port.listen());
    server.answer(QStringLiteral("cgu"), termsPage);
    if (byButton)
        TestSupport::click(retry);
    else
        QVERIFY(QMetaObject::invokeMethod(window.view(), "reload"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.item(QStringLiteral("webError")), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(window.webView()->property("title").toString(),
                              QStringLiteral("Conditions"), 60000);
    QVERIFY(window.item(QStringLiteral("webView")));
}

void TestSecureWebView::refusesLocalFiles()
{
    RecordingServer server;
    server.answer(QStringLiteral("cgu"), termsPage);
    ViewWindow window(server.pageUrl(QStringLiteral("cgu")));
    QTRY_COMPARE(window.webView()->property("title").toString(), QStringLiteral("Conditions"));

    QObject *profile = window.webView()->property("profile").value<QObject *>();
    QVERIFY(profile->property("offTheRecord").toBool());

    QSignalSpy refused(window.view(), signal(window.view(), "navigationRefused"));
    const QUrl local(QStringLiteral("file:///etc/hostname"));
    window.webView()->setProperty("url", local);
    QTRY_COMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toUrl(), local);
    // The page stays, and nothing counts as a failure.
    QTRY_COMPARE(window.webView()->property("url").toUrl(), server.pageUrl(QStringLiteral("cgu")));
    QVERIFY(!window.view()->property("loading").toBool());
    QVERIFY(!window.view()->property("failed").toBool());
}

// Receives the addresses handed to the system's browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

void TestSecureWebView::otherSitesOpenInTheSystemBrowser()
{
    RecordingServer server;
    const QUrl elsewhere(
        QStringLiteral("http://localhost:%1/banque").arg(server.pageUrl({}).port()));
    // The link to the bank fills the middle of the page, where a click lands.
    server.answer(QStringLiteral("paiement"),
                  "<!doctype html><html><head><title>Paiement</title></head><body>"
                  "<a id=\"ici\" href=\"/suite\">suite</a>"
                  "<a id=\"ailleurs\" style=\"position:fixed;left:0;top:20%;width:100%;"
                  "height:60%;display:block\" href=\""
                      + elsewhere.toString().toUtf8() + "\">banque</a></body></html>");
    server.answer(QStringLiteral("suite"),
                  "<!doctype html><html><head><title>Suite</title></head><body></body></html>");
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    ViewWindow window(server.pageUrl(QStringLiteral("paiement")), server.pageUrl({}));
    QTRY_COMPARE(window.webView()->property("title").toString(), QStringLiteral("Paiement"));

    // The page's script alone opens nothing in the browser, nor here.
    QSignalSpy navigations(window.webView(), signal(window.webView(), "navigationRequested"));
    QVERIFY(
        QMetaObject::invokeMethod(window.webView(), "runJavaScript",
                                  Q_ARG(QString, "document.getElementById('ailleurs').click()")));
    QTRY_COMPARE(navigations.size(), 1);
    QCOMPARE(browser.opened, QList<QUrl> {});

    // A click on a link to another site (another host name for the same machine) goes to the
    // browser; the page stays.
    TestSupport::click(qobject_cast<QQuickItem *>(window.webView()));
    QTRY_COMPARE(browser.opened, QList<QUrl> {elsewhere});
    QVERIFY(server.requestsTo(QStringLiteral("banque")).isEmpty());
    QCOMPARE(window.webView()->property("title").toString(), QStringLiteral("Paiement"));
    QCOMPARE(window.view()->property("strayHost").toString(), QString());

    // The same site opens inside.
    QVERIFY(QMetaObject::invokeMethod(window.webView(), "runJavaScript",
                                      Q_ARG(QString, "document.getElementById('ici').click()")));
    QTRY_COMPARE(window.webView()->property("title").toString(), QStringLiteral("Suite"));
    QCOMPARE(browser.opened.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestSecureWebView::refusesScriptAndSignInDialogs()
{
    RecordingServer server;
    // Each dialog left open would hold the script where it stands.
    server.answer(QStringLiteral("dialogues"),
                  "<!doctype html><html><head><title>Avant</title></head><body><script>"
                  "alert('Gagné !'); const ok = confirm('Continuer ?');"
                  "const name = prompt('Nom ?', 'x');"
                  "document.title = (ok || name !== null) ? 'Accepté' : 'Refusé';"
                  "</script></body></html>");
    RecordingServer::Answer signIn;
    signIn.status = 401;
    signIn.body = "<!doctype html><html><head><title>Connexion</title></head></html>";
    signIn.headers = {{"WWW-Authenticate", "Basic realm=\"banque\""}};
    server.answer(QStringLiteral("connexion"), signIn);

    ViewWindow window(server.pageUrl(QStringLiteral("dialogues")));
    QTRY_COMPARE(window.webView()->property("title").toString(), QStringLiteral("Refusé"));

    // A sign-in asked for by the server: no dialog, the page it sent with its refusal shows.
    window.webView()->setProperty("url", server.pageUrl(QStringLiteral("connexion")));
    QTRY_COMPARE(window.webView()->property("title").toString(), QStringLiteral("Connexion"));
    QCOMPARE(server.requestCount(QStringLiteral("connexion")), 1);
}

void TestSecureWebView::rejectsInvalidCertificate()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    const int made = QProcess::execute(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
         QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    QVERIFY2(made == 0, "openssl could not make a self-signed certificate");
    QFile keyFile(key);
    QFile certificateFile(certificate);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certificateFile));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    RecordingServer server(0, tls);
    server.answer(QStringLiteral("cgu"), termsPage);
    const QUrl address = server.pageUrl(QStringLiteral("cgu"));
    QCOMPARE(address.scheme(), QStringLiteral("https"));
    ViewWindow window(address);
    QSignalSpy certificateErrors(window.webView(), signal(window.webView(), "certificateError"));

    QTRY_VERIFY_WITH_TIMEOUT(window.view()->property("failed").toBool(), 60000);
    QCOMPARE(certificateErrors.count(), 1);
    // Refused during the handshake: the page was never asked for.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(window.item(QStringLiteral("webError")));
    QVERIFY(window.webView()->property("title").toString() != QStringLiteral("Conditions"));
}

ZELVANO_TEST_MAIN(TestSecureWebView)
#include "tst_secure_web_view.moc"
