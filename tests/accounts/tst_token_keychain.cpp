// The session's token in the keychain: read only while signed in, never taken for "none" while
// the keychain does not answer, and never left behind by a sign-out the keychain refused.

#include "preference_store.h"
#include "prefs_service.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A keychain whose entry the test sees, and which answers or not as the test says.
class FakeKeychain final : public TokenKeychain
{
public:
    struct State
    {
        std::optional<QString> entry;
        bool answers = true;
        int reads = 0;
    };

    explicit FakeKeychain(State &state)
        : m_state(state)
    { }

    QCoro::Task<Outcome> write(QString token) override
    {
        if (!m_state.answers)
            co_return Outcome::Unavailable;
        m_state.entry = token;
        co_return Outcome::Done;
    }

    QCoro::Task<Read> read() override
    {
        ++m_state.reads;
        if (!m_state.answers)
            co_return Read {};
        if (!m_state.entry)
            co_return Read {Outcome::NotFound};
        co_return Read {Outcome::Done, *m_state.entry};
    }

    QCoro::Task<Outcome> remove() override
    {
        if (!m_state.answers)
            co_return Outcome::Unavailable;
        const bool had = m_state.entry.has_value();
        m_state.entry.reset();
        co_return had ? Outcome::Done : Outcome::NotFound;
    }

private:
    State &m_state;
};

std::optional<QString> tokenOf(PrefsService &prefs)
{
    const auto token = QCoro::waitFor(prefs.getToken());
    return token.ok() ? token.value() : std::optional<QString>(QStringLiteral("<failure>"));
}

} // namespace

class TestTokenKeychain : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    FakeKeychain::State m_keychain;

    // The service as a new start of the application makes it.
    std::unique_ptr<PrefsService> start()
    {
        return std::make_unique<PrefsService>(*m_store, std::make_unique<FakeKeychain>(m_keychain));
    }

private Q_SLOTS:
    void init()
    {
        const QString file = m_dir.filePath(QStringLiteral("p.json"));
        m_store.reset();
        QFile::remove(file);
        m_store = std::make_unique<PreferenceStore>(file);
        m_keychain = {};
    }

    void readOnlyWhileSignedIn()
    {
        m_keychain.entry = QStringLiteral("left-over");
        const auto prefs = start();
        QCOMPARE(tokenOf(*prefs), std::optional<QString>());
        QCOMPARE(m_keychain.reads, 0);
    }

    void aLockedKeychainIsAskedAgain()
    {
        QVERIFY(QCoro::waitFor(start()->saveSession(QStringLiteral("t-1"), 7)).ok());
        QVERIFY(!m_store->readText(QStringLiteral("token")).value());

        // Next start, the keychain still locked: no token for now, and asked again next time.
        m_keychain.answers = false;
        const auto prefs = start();
        QCOMPARE(tokenOf(*prefs), std::optional<QString>());
        m_keychain.answers = true;
        QCOMPARE(tokenOf(*prefs), std::optional<QString>(QStringLiteral("t-1")));
        QCOMPARE(tokenOf(*prefs), std::optional<QString>(QStringLiteral("t-1")));
        QCOMPARE(m_keychain.reads, 2);
    }

    void aRefusedDeleteIsFinishedAtTheNextStart()
    {
        QVERIFY(QCoro::waitFor(start()->saveSession(QStringLiteral("t-1"), 7)).ok());
        m_keychain.answers = false;
        QVERIFY(QCoro::waitFor(start()->clearSession()).ok());
        QCOMPARE(m_keychain.entry, std::optional<QString>(QStringLiteral("t-1")));

        // Signed in again while the keychain is locked: the new token goes to the file, and the
        // old entry is never read in its place, even once the keychain answers.
        auto prefs = start();
        QVERIFY(QCoro::waitFor(prefs->saveSession(QStringLiteral("t-2"), 8)).ok());
        m_keychain.answers = true;
        prefs = start();
        QCOMPARE(tokenOf(*prefs), std::optional<QString>(QStringLiteral("t-2")));

        // The next start deletes the old entry; the file's token still serves.
        prefs = start();
        QCoro::waitFor(prefs->finishSignOut());
        QCOMPARE(m_keychain.entry, std::optional<QString>());
        QCOMPARE(tokenOf(*prefs), std::optional<QString>(QStringLiteral("t-2")));

        // A sign-out the keychain accepts leaves nothing anywhere.
        QVERIFY(QCoro::waitFor(prefs->saveSession(QStringLiteral("t-3"), 8)).ok());
        QVERIFY(QCoro::waitFor(prefs->clearSession()).ok());
        QCOMPARE(m_keychain.entry, std::optional<QString>());
        QVERIFY(!m_store->readText(QStringLiteral("token")).value());
        QCOMPARE(tokenOf(*start()), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestTokenKeychain)
#include "tst_token_keychain.moc"
