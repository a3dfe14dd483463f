// The checks of the account forms run on the text as typed, lengths in UTF-16 code units.

#include "form_checks.h"

#include <QTest>

// QtTest calls checks_data() once to fill the table, then runs checks() for one row after another.
// A row holds one text and the result expected from the three checks; an empty result means the
// text passes.
class TestFormChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
};

void TestFormChecks::checks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");

    const QString missing = QStringLiteral("Champ requis");
    const QString badEmail = QStringLiteral("Email invalide");
    const QString shortPassword = QStringLiteral("Minimum 6 caractères");

    // An empty text fails all three checks with the same message: an empty password is reported as
    // missing, not as too short.
    QTest::newRow("empty") << QString() << missing << missing << missing;
    QTest::newRow("one space") << QStringLiteral(" ") << QString() << badEmail << shortPassword;
    // A lone @ already passes, so the email check asks for no name or domain around it.
    QTest::newRow("only @") << QStringLiteral("@") << QString() << QString() << shortPassword;
    QTest::newRow("name") << QStringLiteral("awa") << QString() << badEmail << shortPassword;
    QTest::newRow("5 characters") << QStringLiteral("12345") << QString() << badEmail
                                  << shortPassword;
    // Six is the first length accepted: 12345 above still gets the message.
    QTest::newRow("6 characters") << QStringLiteral("123456") << QString() << badEmail << QString();
    // Spaces count: nothing is trimmed before the checks.
    QTest::newRow("4 letters in spaces") << QStringLiteral(" abcd ") << QString() << badEmail
                                         << QString();
    // Two letters outside the basic plane are four UTF-16 units; three are six.
    QTest::newRow("2 astral letters") << QStringLiteral("𝒜𝒜") << QString() << badEmail
                                      << shortPassword;
    QTest::newRow("3 astral letters") << QStringLiteral("𝒜𝒜𝒜") << QString() << badEmail
                                      << QString();
}

void TestFormChecks::checks()
{
    QFETCH(QString, text);
    QFETCH(QString, required);
    QFETCH(QString, email);
    QFETCH(QString, password);

    // QCOMPARE leaves the function at its first mismatch, so a row that fails here does not reach
    // the two checks below.
    QCOMPARE(FormChecks::required(text), required);
    QCOMPARE(FormChecks::email(text), email);
    QCOMPARE(FormChecks::password(text), password);
}

QTEST_APPLESS_MAIN(TestFormChecks)
#include "tst_form_checks.moc"
