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
        QCOMPARE(api().token, token);
    }

    // A new run of the program: nothing in memory, everything read from the stores.
    QString nextStart() {
        api().token.clear();
        api().martName.clear();
        await::run(api().restore());
        return api().token;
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
        api().token.clear();
        api().martName.clear();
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
        QCOMPARE(api().martName, u"행복마트"_s);
        await::run(api().logout());
        QCOMPARE(keychain->stored, std::nullopt);
        QVERIFY(!fakes.preferences->values.contains(placeKey)); // nothing left to record
        QCOMPARE(nextStart(), QString());
    }

    // The keychain stalls during the sign-out and still holds the token at the next start, where it
    // answers at once: the owner stays signed out.
    void stalledSignOutIsNotUndone_data() {
        QTest::addColumn<bool>("never");
        QTest::newRow("delete never answers") << true;
        QTest::newRow("delete fails") << false;
    }
    void stalledSignOutIsNotUndone() {
        QFETCH(bool, never);
        signIn(u"tok-a"_s);
        keychain->removes.never = never;
        keychain->removes.fail = !never;
        await::run(api().logout());
        QCOMPARE(keychain->stored, std::optional<QString>(u"tok-a"_s));
        keychain->removes = {};
        QCOMPARE(nextStart(), QString());
        QCOMPARE(api().martName, QString());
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

    // The sequence that undid sign-outs before: one slow keychain call, then a sign-in and a
    // sign-out through a healthy keychain.
    void oneSlowCallChangesNothingLater() {
        signIn(u"tok-a"_s);
        keychain->reads.delayMs = 1000;
        QCOMPARE(nextStart(), QString()); // too slow: not known yet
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
        QVERIFY(late.wait(2000));
        QCOMPARE(late.size(), 1);
        QCOMPARE(api().token, u"tok-a"_s);
        QCOMPARE(api().martName, u"행복마트"_s);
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
        QCOMPARE(api().token, meanwhile == u"signIn" ? u"tok-b"_s : QString());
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
        QCOMPARE(api().token, u"tok-old"_s);
        QCOMPARE(stored(placeKey).toString(), u"keychain"_s);
        QCOMPARE(nextStart(), u"tok-old"_s);

        // Nothing in the keychain either (a first start): nobody is told anything.
        keychain->stored.reset();
        fakes.preferences->values.remove(placeKey);
        QSignalSpy none(&api(), &RadaApi::restoredLate);
        QCOMPARE(nextStart(), QString());
        QTest::qWait(300);
        QCOMPARE(none.size(), 0);
        QCOMPARE(api().token, QString());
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
