// The text fields of the sign-in, registration and password-reset pages as a screen reader reads
// them: over AT-SPI, the bus Orca listens to, read by a client of its own (pyatspi), not through
// Qt's accessibility tree. Each field is announced with its label, and a field that hides its
// text stays a password field, whose typed characters readers do not echo.
#include "router.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// What a reader says a field is: its own name, else the element that labels it, else the group
// it sits in.
QString announcedLabel(const QJsonObject &field)
{
    if (!field.value(QLatin1String("name")).toString().isEmpty())
        return field.value(QLatin1String("name")).toString();
    const QJsonArray labelledBy = field.value(QLatin1String("labelledBy")).toArray();
    if (!labelledBy.isEmpty())
        return labelledBy.first().toString();
    return field.value(QLatin1String("group")).toString();
}

} // namespace

class TestAtspiFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == QLatin1String("1"),
                 "the AT-SPI bridge must be on");
        // The system's Python, which the Debian package python3-pyatspi extends.
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                  {QStringLiteral("/usr/bin")});
        QVERIFY2(!m_python.isEmpty(), "/usr/bin/python3 not found");
        m_app = std::make_unique<TestSupport::LocalServiceWindow>();
        QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("path");
        // The labels of the fields in reading order, then those of the fields that hide their text.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("hidden");
        const QString user = QStringLiteral("Nom d'utilisateur");
        const QString password = QStringLiteral("Mot de passe");
        const QString email = QStringLiteral("Email");
        QTest::newRow("sign-in") << QStringLiteral("/login") << QStringList {user, password}
                                 << QStringList {password};
        QTest::newRow("registration")
            << QStringLiteral("/register")
            << QStringList {user, email, QStringLiteral("Contact (téléphone)"), password}
            << QStringList {password};
        QTest::newRow("password reset")
            << QStringLiteral("/forgot-password") << QStringList {user, email} << QStringList {};
    }
    void fields()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, hidden);
        m_app->context().router()->go(QStringLiteral("/home"));
        m_app->context().router()->open(path);
        // The page is read once the reader sees its fields (the page slides in first).
        QJsonArray found;
        QString error;
        const auto read = [&] {
            QProcess reader;
            reader.start(m_python,
                         {QStringLiteral(ZELVANO_ATSPI_FIELDS_SCRIPT),
                          QString::number(QCoreApplication::applicationPid())});
            // The reader's questions are answered by this event loop: it keeps turning.
            if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 60000)) {
                reader.kill();
                reader.waitForFinished();
                error = QStringLiteral("the AT-SPI reader did not finish");
                return QStringList {};
            }
            error = QString::fromUtf8(reader.readAllStandardError());
            found = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
            QStringList announced;
            for (const QJsonValue &field : std::as_const(found))
                announced << announcedLabel(field.toObject());
            return announced;
        };
        QStringList announced;
        QTRY_VERIFY2_WITH_TIMEOUT((announced = read()) == labels,
                                  qPrintable(QStringLiteral("announced %1, expected %2; %3")
                                                 .arg(announced.join(QLatin1String(" | ")),
                                                      labels.join(QLatin1String(" | ")), error)),
                                  60000);

        QStringList passwords;
        for (const QJsonValue &field : std::as_const(found))
            if (field.toObject().value(QLatin1String("role")).toString()
                == QLatin1String("password text"))
                passwords << announcedLabel(field.toObject());
        QCOMPARE(passwords, hidden);
    }

private:
    QString m_python;
    std::unique_ptr<TestSupport::LocalServiceWindow> m_app;
};

QTEST_MAIN(TestAtspiFields)
#include "tst_atspi_fields.moc"
