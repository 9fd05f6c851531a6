// Where the session token is kept, against a keychain of the test's own that can be slow, fail or
// never answer: the keychain is the token's home and the clear file only a fallback; a sign-out is
// never undone and the newest token always wins, whatever the keychain did in between; a keychain
// that answers after its limit at start-up still brings the session back, unless a sign-in or a
// sign-out came first. Each "next start" below forgets the client's fields and restores them from
// what is stored, as a new run of the program does.

#include "Await.h"
#include "FakeKeychain.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"

#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
RadaApi &api() { return RadaApi::i(); }
const QString tokenKey = u"rada.token"_s;
const QString placeKey = u"rada.token_place"_s;
} // namespace

class TestTokenVault : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::shared_ptr<FakeKeychain> keychain;

    QVariant stored(const QString &key) const { return fakes.preferences->values.value(key); }

    void signIn(const QString &token) {
        server->on("POST", u"/marts/auth/login"_s,
                   HttpReply::json(200, (uR"({"token":"%1","name":"행복마트"})"_s.arg(token)).toUtf8()));
        await::run(api().login(u"demo"_s, u"pw"_s));
        QCOMPARE(api().token(), token);
    }

    // A new run of the program: nothing in memory, everything read from the stores.
    QString nextStart() {
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
        await::run(api().restore());
        return api().token();
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        keychain = std::make_shared<FakeKeychain>();
        TokenVault::setKeychain(keychain);
        TokenVault::limitMs = 200;
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
    }

    void cleanup() {
        delete server;
        server = nullptr;
        TokenVault::setKeychain(nullptr);
        TokenVault::limitMs = 3000;
        TokenVault::unrecordedDelayMs = 300;
    }

    void keychainIsTheHome() {
        signIn(u"tok-a"_s);
        QCOMPARE(keychain->stored, std::optional<QString>(u"tok-a"_s));
        QVERIFY(!fakes.preferences->values.contains(tokenKey)); // never in the clear
        QCOMPARE(nextStart(), u"tok-a"_s);
        QCOMPARE(api().martName(), u"행복마트"_s);
        await::run(api().logout());
        QCOMPARE(keychain->stored, std::nullopt);
        QCOMPARE(stored(placeKey).toString(), u"none"_s); // the sign-out stays recorded
        QCOMPARE(nextStart(), QString());
        QCOMPARE(keychain->calls, 3); // a write, a read, a delete: nothing asked at that start
    }

    // The keychain stalls during the sign-out and still holds the token at the next start, where it
    // answers at once: the owner stays signed out.
    // A keychain that took the old token's write only after the sign-out (a late write) holds it
    // too: the next start, which reads the recorded sign-out, asks the keychain nothing.
    void stalledSignOutIsNotUndone_data() {
        QTest::addColumn<QString>("keychainDoes");
        QTest::newRow("delete never answers") << u"never"_s;
        QTest::newRow("delete fails") << u"fail"_s;
        QTest::newRow("old token written late") << u"lateWrite"_s;
    }
    void stalledSignOutIsNotUndone() {
        QFETCH(QString, keychainDoes);
        TokenVault::unrecordedDelayMs = 50;
        signIn(u"tok-a"_s);
        keychain->removes.never = keychainDoes == u"never";
        keychain->removes.fail = keychainDoes == u"fail";
        await::run(api().logout());
        if (keychainDoes == u"lateWrite")
            keychain->stored = u"tok-a"_s;
        QCOMPARE(keychain->stored, std::optional<QString>(u"tok-a"_s));
        keychain->removes = {};
        QSignalSpy late(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        QCOMPARE(api().martName(), QString());
        QVERIFY(!api().keychainLocked());
        QTest::qWait(200);
        QCOMPARE(late.size(), 0);
        QCOMPARE(api().token(), QString());
    }

    // A keychain that fails a write keeps an older token: the newer one, kept in the file, wins.
    void newestTokenWins() {
        signIn(u"tok-a"_s);
        keychain->writes.fail = true;
        signIn(u"tok-b"_s);
        QCOMPARE(keychain->stored, std::optional<QString>(u"tok-a"_s));
        QCOMPARE(stored(tokenKey).toString(), u"tok-b"_s);
        keychain->writes = {};
        QCOMPARE(nextStart(), u"tok-b"_s);
        // Read from the file once, it moves home into the keychain and leaves the file.
        QTRY_COMPARE(keychain->stored, std::optional<QString>(u"tok-b"_s));
        QTRY_VERIFY(!fakes.preferences->values.contains(tokenKey));
        QCOMPARE(nextStart(), u"tok-b"_s);
        // And a sign-out after all this leaves nothing behind.
        await::run(api().logout());
        QCOMPARE(nextStart(), QString());
    }

    // A sign-in whose token the keychain takes slowly, and a sign-out meanwhile: the write that
    // resumes after the sign-out writes nothing (no token in the clear, no place, no mart name),
    // and a keychain that took the token after all forgets it again.
    void aWriteThatLandsAfterASignOutWritesNothing_data() {
        QTest::addColumn<int>("writeMs");
        QTest::newRow("within the limit") << 120;
        QTest::newRow("after the limit") << 400;
    }
    void aWriteThatLandsAfterASignOutWritesNothing() {
        QFETCH(int, writeMs);
        keychain->writes.delayMs = writeMs;
        server->on("POST", u"/marts/auth/login"_s, HttpReply::json(200, R"({"token":"tok-a","name":"행복마트"})"));
        auto signIn = api().login(u"demo"_s, u"pw"_s);
        QTRY_VERIFY(api().signedIn()); // the token is kept, its write still out
        await::run(api().logout());
        try {
            await::run(std::move(signIn));
        } catch (...) {
        }
        QTest::qWait(writeMs + 100);
        QCOMPARE(stored(placeKey).toString(), u"none"_s);
        QVERIFY(!fakes.preferences->values.contains(tokenKey));
        QVERIFY(!fakes.preferences->values.contains(u"rada.mart_name"_s));
        QVERIFY(!fakes.preferences->values.contains(u"rada.account"_s));
        QTRY_COMPARE(keychain->stored, std::nullopt);
        QCOMPARE(nextStart(), QString());
    }

    // The sequence that undid sign-outs before: one slow keychain call, then a sign-in and a
    // sign-out through a healthy keychain.
    void oneSlowCallChangesNothingLater() {
        signIn(u"tok-a"_s);
        keychain->reads.delayMs = 1000;
        QCOMPARE(nextStart(), QString()); // too slow: not known yet
        QVERIFY(api().keychainLocked());
        keychain->reads = {};
        signIn(u"tok-b"_s);
        QCOMPARE(keychain->stored, std::optional<QString>(u"tok-b"_s));
        await::run(api().logout());
        QCOMPARE(keychain->stored, std::nullopt);
        QCOMPARE(nextStart(), QString());
    }

    // A keychain that answers after its limit at start-up still brings the session back.
    void slowKeychainAtStartKeepsTheSession() {
        signIn(u"tok-a"_s);
        keychain->reads.delayMs = 700;
        QSignalSpy late(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        QVERIFY(api().keychainLocked());
        QVERIFY(late.wait(2000));
        QCOMPARE(late.size(), 1);
        QCOMPARE(api().token(), u"tok-a"_s);
        QCOMPARE(api().martName(), u"행복마트"_s);
        QVERIFY(!api().keychainLocked());
    }

    // A locked keyring at start (it fails, or never answers): the session is not lost but locked
    // away; nothing is sent meanwhile; the keychain is asked again until it answers. Its token
    // restores the session; its answer that there is none signs out.
    void lockedKeychainIsAskedAgain_data() {
        QTest::addColumn<bool>("never");
        QTest::addColumn<bool>("stillHolds");
        QTest::newRow("fails, then gives the token") << false << true;
        QTest::newRow("never answers, then gives the token") << true << true;
        QTest::newRow("fails, then holds none") << false << false;
    }
    void lockedKeychainIsAskedAgain() {
        QFETCH(bool, never);
        QFETCH(bool, stillHolds);
        RadaApiProbe::setKeychainRetryMs(100);
        signIn(u"tok-a"_s);
        keychain->reads.fail = !never;
        keychain->reads.never = never;
        QSignalSpy locked(&api(), &RadaApi::keychainLockedChanged);
        QSignalSpy late(&api(), &RadaApi::restoredLate);
        QSignalSpy refused(&api(), &RadaApi::signedOutByServer);
        int signedOut = 0;
        QObject context;
        connect(&api(), &RadaApi::sessionEnded, &context, [&signedOut] { ++signedOut; });
        QCOMPARE(nextStart(), QString());
        QVERIFY(api().keychainLocked());
        QCOMPARE(locked.size(), 1);
        QCOMPARE(api().martName(), u"행복마트"_s); // the shell can name the mart meanwhile

        // Nothing is sent without the session; screens learn why.
        const qsizetype sent = server->requests.size();
        try {
            await::run(api().settings());
            QFAIL("a load without a session went through");
        } catch (const Refused &e) {
            QCOMPARE(e.text(), RadaApi::keychainLockedLine);
        }
        QCOMPARE(server->requests.size(), sent);

        // Asked again every 100 ms while locked, one question at a time: the start's question that
        // is still waiting on the keyring holds every later one back (the keyring answers it when it
        // is unlocked); one that failed is asked again.
        const int before = keychain->calls;
        QTest::qWait(1000);
        QVERIFY(api().keychainLocked());
        if (never) {
            QCOMPARE(keychain->calls - before, 0);
            QCOMPARE(keychain->heldReads(), 1);
        } else {
            QVERIFY(keychain->calls - before >= 2);
        }

        // The keyring is unlocked (by hand, at the computer).
        if (!stillHolds)
            keychain->stored.reset();
        keychain->unlock();
        if (stillHolds) {
            QVERIFY(late.wait(1500));
            QCOMPARE(api().token(), u"tok-a"_s);
            QVERIFY(!api().keychainLocked());
            QCOMPARE(signedOut, 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(signedOut, 1, 1500);
            QCOMPARE(refused.size(), 1);
            QVERIFY(!api().keychainLocked());
            QCOMPARE(late.size(), 0);
            QCOMPARE(stored(placeKey).toString(), u"none"_s);
        }
        RadaApiProbe::setKeychainRetryMs(10000);
    }

    // ... unless the owner signed in or out before it answered.
    void lateAnswerGivesWayToWhatCameFirst_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("signed in") << u"signIn"_s;
        QTest::newRow("signed out") << u"signOut"_s;
    }
    void lateAnswerGivesWayToWhatCameFirst() {
        QFETCH(QString, meanwhile);
        signIn(u"tok-a"_s);
        keychain->reads.delayMs = 700;
        QSignalSpy late(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        if (meanwhile == u"signIn")
            signIn(u"tok-b"_s);
        else
            await::run(api().logout());
        QTest::qWait(900);
        QCOMPARE(late.size(), 0);
        QCOMPARE(api().token(), meanwhile == u"signIn" ? u"tok-b"_s : QString());
    }

    // A store that recorded nothing (a first start, or the store of an older version that kept the
    // token in the keychain without recording where) does not hold up the first screen: nothing is
    // asked at once, the keychain later; a token that it still holds brings the session back late
    // and its place is recorded, so the next start waits for the keychain as for any known place.
    void unrecordedStoreAsksTheKeychainLater() {
        TokenVault::unrecordedDelayMs = 100;
        keychain->stored = u"tok-old"_s;
        fakes.preferences->values.insert(u"rada.mart_name"_s, u"행복마트"_s);
        QSignalSpy late(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        QCOMPARE(keychain->calls, 0);
        QVERIFY(late.wait(2000));
        QCOMPARE(keychain->calls, 1);
        QCOMPARE(api().token(), u"tok-old"_s);
        QCOMPARE(stored(placeKey).toString(), u"keychain"_s);
        QCOMPARE(nextStart(), u"tok-old"_s);

        // Nothing in the keychain either (a first start): nobody is told anything.
        keychain->stored.reset();
        fakes.preferences->values.remove(placeKey);
        QSignalSpy none(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        QTest::qWait(300);
        QCOMPARE(none.size(), 0);
        QCOMPARE(api().token(), QString());
        QVERIFY(!fakes.preferences->values.contains(placeKey));
    }

    // Without any keychain the token lives in the owner-only file, and a sign-out removes it.
    void withoutKeychainTheFileServes() {
        TokenVault::setKeychain(nullptr);
        signIn(u"tok-a"_s);
        QCOMPARE(stored(tokenKey).toString(), u"tok-a"_s);
        QCOMPARE(nextStart(), u"tok-a"_s);
        await::run(api().logout());
        QVERIFY(!fakes.preferences->values.contains(tokenKey));
        QCOMPARE(nextStart(), QString());
    }
};

QTEST_GUILESS_MAIN(TestTokenVault)
#include "tst_tokenvault.moc"
