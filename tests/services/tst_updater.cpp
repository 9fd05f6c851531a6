// The update check against a real HTTP server on 127.0.0.1 with recording fakes: the version
// comparison, the request, the reading of the answer, the skipped version, and every failure that
// must end in no offer (including the real 8 second time limit).

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"

#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Updater.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>

// Exercises the update check from both ends: version texts go straight into the comparison, and
// whole checks run against prepared server replies. For each test run, init() installs new fakes
// and starts a new server. A test then sets the running version, the skipped version and the reply
// before askServer() runs the check to its end. The result is an optional, where empty means no
// offer. Replies and offers travel through data tables, so both types are registered as metatypes.
Q_DECLARE_METATYPE(HttpReply)
Q_DECLARE_METATYPE(std::optional<AppUpdate>)

using namespace Qt::StringLiterals;

namespace {

// Path without the query. The fixture finds replies and requests by it even though the real target
// carries "?platform=macos", which requestShape() checks separately.
const QString latestPath = u"/marts/app/latest"_s;

// A JSON answer; "@" in the body stands for the download site "https://example.com".
HttpReply answer(QByteArray body, int status = 200) {
    return HttpReply::json(status, body.replace('@', "https://example.com"));
}

// Returns the optional, not a bare AppUpdate, because a value streamed into a test row must have
// exactly the type its column was declared with.
std::optional<AppUpdate> offer(const QString &version, const QString &notes, const QString &url) {
    return AppUpdate{version, notes, url};
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialization when it prints a mismatch. It must live in namespace QTest
// and return memory from new[], which Qt Test frees; hence qstrdup.
template <> char *toString(const std::optional<AppUpdate> &u) {
    if (!u)
        return qstrdup("none");
    // The UTF-8 temporary lives until the end of the statement, long enough for qstrdup to copy
    // it. The three-argument arg() substitutes in one pass, so a "%1" inside the notes stays as it
    // is.
    return qstrdup(QStringLiteral("AppUpdate(%1 | %2 | %3)").arg(u->version, u->notes, u->url).toUtf8().constData());
}
} // namespace QTest

// Qt Test calls init() and cleanup() around each data row, not just each function, so a version or
// skip set for one row does not reach the next.
class TestUpdater : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;

    // The 20000 ms wait lies well above the 12000 ms bound in timeLimit(), so that test measures
    // the updater's own limit rather than this one.
    std::optional<AppUpdate> askServer() { return await::run(Updater::i().check(), 20000); }

private Q_SLOTS:
    void initTestCase() {
        // Moves the standard writable locations to test directories, away from the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr);
    }

    // The server must exist before its base URL can be read, and the URL is set again on each run
    // because the fixture is new. The defaults are version 1.0.0 and no session.
    void init() {
        fakes = FakePlatform::install();
        fakes.versionInfo->versionText = u"1.0.0"_s;
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken({});
    }

    void cleanup() {
        // Deleting the fixture here also removes it from its parent's children, so the test object
        // does not delete it a second time.
        delete server;
        server = nullptr;
    }

    void compareVersion_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // The second parts decide: 10 is greater than 9, giving 1. Compared as text, "1" sorts
        // before "9" and the result would be reversed.
        QTest::newRow("parts are numbers, not texts") << u"1.10.0"_s << u"1.9.3"_s << 1;
        QTest::newRow("lower") << u"1.9.3"_s << u"1.10.0"_s << -1;
        QTest::newRow("missing part counts as 0") << u"1.2"_s << u"1.2.0"_s << 0;
        QTest::newRow("suffix after the digits is ignored") << u"1.2.3-beta"_s << u"1.2.3"_s << 0;
        QTest::newRow("suffix on a higher part") << u"1.2.4-rc1"_s << u"1.2.3"_s << 1;
        // "v2" does not start with a digit, so the first part is 0, and 0.0.0 is below 1.0.0. The
        // "leading v" row of check_data() shows the consequence: no offer.
        QTest::newRow("leading letter reads as 0") << u"v2.0.0"_s << u"1.0.0"_s << -1;
        QTest::newRow("fifth part ignored") << u"1.2.3.4.5"_s << u"1.2.3.4"_s << 0;
        QTest::newRow("fourth part counts") << u"1.2.3.5"_s << u"1.2.3.4"_s << 1;
        QTest::newRow("blanks around a piece") << u" 2 . 1 "_s << u"2.1"_s << 0;
        QTest::newRow("empty text is all zeros") << u""_s << u"0.0.0.0"_s << 0;
        // More digits than any 64-bit number has, yet the value is 1. Overflow must therefore
        // depend on the value, not on the length of the text.
        QTest::newRow("leading zeros") << u"00000000000000000000001.0"_s << u"1"_s << 0;
        // The largest signed 64-bit value against the one below it. Arithmetic in double would
        // round both to the same number and return 0.
        QTest::newRow("largest 64-bit part") << u"9223372036854775807"_s << u"9223372036854775806"_s << 1;
        QTest::newRow("empty piece in the middle") << u"1..3"_s << u"1.0.3"_s << 0;
    }
    void compareVersion() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(Updater::compareVersion(a, b), expected);
        // Swapping the arguments must flip the sign, so each row also covers the opposite
        // direction; an expected 0 stays 0.
        QCOMPARE(Updater::compareVersion(b, a), -expected);
    }

    void compareVersionOverflow_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold.
        QTest::newRow("one beyond 64 bits") << u"9223372036854775808"_s << u"1"_s;
        QTest::newRow("many digits in a later part") << u"1.2.123456789012345678901234567890"_s << u"1.2.3"_s;
        // The first parts are equal, so the comparison has to go on to the second, where the
        // overflow sits in the right-hand text.
        QTest::newRow("in the other text") << u"1.0"_s << u"1.99999999999999999999"_s;
    }
    void compareVersionOverflow() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY_THROWS_EXCEPTION(Updater::VersionOverflow, Updater::compareVersion(a, b));
    }

    void check_data() {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("skipped"); // empty: nothing skipped
        QTest::addColumn<std::optional<AppUpdate>>("expected");
        // Typed explicitly, since std::nullopt would not match the type of the "expected" column.
        const auto none = std::optional<AppUpdate>();
        const QString url = u"https://example.com/tolvane-1.10.0.dmg"_s;

        QTest::newRow("higher by number")
            << answer(R"({"version":"1.10.0","url":"@/tolvane-1.10.0.dmg","notes":"빨라졌어요"})") << u"1.9.3"_s
            << QString() << offer(u"1.10.0"_s, u"빨라졌어요"_s, url);
        QTest::newRow("members trimmed") << answer(R"({"version":"  1.1.0 ","url":"  @/a  ","notes":"  새 기능  "})")
                                         << u"1.0.0"_s << QString()
                                         << offer(u"1.1.0"_s, u"새 기능"_s, u"https://example.com/a"_s);
        // Missing or null notes do not block an offer; they become empty text. Notes of another
        // type, such as the list further down, reject the whole answer.
        QTest::newRow("notes missing") << answer(R"({"version":"1.1.0","url":"@/a"})") << u"1.0.0"_s << QString()
                                       << offer(u"1.1.0"_s, QString(), u"https://example.com/a"_s);
        QTest::newRow("notes null") << answer(R"({"version":"1.1.0","url":"@/a","notes":null})") << u"1.0.0"_s
                                    << QString() << offer(u"1.1.0"_s, QString(), u"https://example.com/a"_s);
        QTest::newRow("same version with a missing part")
            << answer(R"({"version":"1.2","url":"@/a"})") << u"1.2.0"_s << QString() << none;
        QTest::newRow("beta of the running version")
            << answer(R"({"version":"1.2.3-beta","url":"@/a"})") << u"1.2.3"_s << QString() << none;
        // Only the comparison drops the suffix: 1.2.4 beats 1.2.3, but the offer keeps the full
        // text "1.2.4-rc1".
        QTest::newRow("rc of a higher version")
            << answer(R"({"version":"1.2.4-rc1","url":"@/a"})") << u"1.2.3"_s << QString()
            << offer(u"1.2.4-rc1"_s, QString(), u"https://example.com/a"_s);
        QTest::newRow("leading v") << answer(R"({"version":"v2.0.0","url":"@/a"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("fifth part ignored")
            << answer(R"({"version":"1.2.3.4.5","url":"@/a"})") << u"1.2.3.4"_s << QString() << none;
        QTest::newRow("lower than running")
            << answer(R"({"version":"0.9.0","url":"@/a"})") << u"1.0.0"_s << QString() << none;
        // In the three url rows 2.0.0 is above 1.0.0, so the unusable url alone is what prevents
        // the offer.
        QTest::newRow("url empty") << answer(R"({"version":"2.0.0","url":""})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("url blank") << answer(R"({"version":"2.0.0","url":"   "})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("url missing") << answer(R"({"version":"2.0.0"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("version missing") << answer(R"({"url":"@/a"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("version null") << answer(R"({"version":null,"url":"@/a"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("version of the wrong type")
            << answer(R"({"version":2,"url":"@/a"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("notes of the wrong type")
            << answer(R"({"version":"2.0.0","url":"@/a","notes":["a"]})") << u"1.0.0"_s << QString() << none;
        // compareVersion() throws VersionOverflow for such a part; check() must turn that into no
        // offer instead of passing the exception on. The next row does the same with the running
        // version.
        QTest::newRow("part beyond 64 bits")
            << answer(R"({"version":"1.99999999999999999999","url":"@/a"})") << u"1.0.0"_s << QString() << none;
        QTest::newRow("running version beyond 64 bits")
            << answer(R"({"version":"2.0.0","url":"@/a"})") << u"99999999999999999999"_s << QString() << none;
        QTest::newRow("skipped version") << answer(R"({"version":"1.3.0","url":"@/a"})") << u"1.0.0"_s << u"1.3.0"_s
                                         << none;
        QTest::newRow("newer than the skipped one")
            << answer(R"({"version":"1.3.1","url":"@/a"})") << u"1.0.0"_s << u"1.3.0"_s
            << offer(u"1.3.1"_s, QString(), u"https://example.com/a"_s);
        // The skip test comes after trimming: " 1.3.0 " becomes "1.3.0" and equals the stored
        // text, though it is higher than the running 1.0.0.
        QTest::newRow("skip compares the trimmed version exactly")
            << answer(R"({"version":" 1.3.0 ","url":"@/a"})") << u"1.0.0"_s << u"1.3.0"_s << none;
        QTest::newRow("not found") << answer(R"({"detail":"없음"})", 404) << u"1.0.0"_s << QString() << none;
        // The body alone would make a valid offer, so this row proves that the status is checked
        // too.
        QTest::newRow("server fault") << answer(R"({"version":"2.0.0","url":"@/a"})", 500) << u"1.0.0"_s << QString()
                                      << none;
        QTest::newRow("not JSON") << answer("<html>oops</html>") << u"1.0.0"_s << QString() << none;
        QTest::newRow("JSON list") << answer(R"([{"version":"2.0.0","url":"@/a"}])") << u"1.0.0"_s << QString() << none;
        QTest::newRow("connection dropped")
            << HttpReply::withMode(HttpReply::Mode::closeAtOnce) << u"1.0.0"_s << QString() << none;
        QTest::newRow("cut mid-answer") << HttpReply::withMode(HttpReply::Mode::dropMid) << u"1.0.0"_s << QString()
                                        << none;
    }
    void check() {
        QFETCH(HttpReply, reply);
        QFETCH(QString, running);
        QFETCH(QString, skipped);
        QFETCH(std::optional<AppUpdate>, expected);
        fakes.versionInfo->versionText = running;
        // Without a skipped version the key stays absent, as on a computer where nothing was ever
        // skipped.
        if (!skipped.isEmpty())
            fakes.preferences->values[Updater::skippedKey] = skipped;
        server->on("GET", latestPath, reply);
        QCOMPARE(askServer(), expected);
        // (Qt sends a GET once more when the connection closes before any answer.)
        QVERIFY(!server->requestsTo("GET", latestPath).isEmpty());
    }

    void requestShape() {
        RadaApiProbe::setToken(u"secret-token"_s); // signed in: still no session header
        server->on("GET", latestPath, answer(R"({"version":"2.0.0","url":"@/a"})"));
        QVERIFY(askServer().has_value());
        // Exactly one request can be expected here because the reply is complete; the dropped
        // connections in check() may cause a resend.
        QCOMPARE(server->requests.size(), 1);
        const HttpRequest r = server->requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QByteArray("/marts/app/latest?platform=macos"));
        QVERIFY(!r.headers.contains("authorization"));
        RadaApiProbe::setToken({});
    }

    void platformFailures_data() {
        QTest::addColumn<QString>("service");
        QTest::newRow("version query fails") << u"versionInfo"_s;
        QTest::newRow("preferences fail") << u"preferences"_s;
    }
    // The server offers 2.0.0 to a running 1.0.0, so only the failing platform service can account
    // for the missing offer.
    void platformFailures() {
        QFETCH(QString, service);
        if (service == u"versionInfo")
            fakes.versionInfo->failOn << u"*"_s;
        else
            fakes.preferences->failOn << u"*"_s;
        server->on("GET", latestPath, answer(R"({"version":"2.0.0","url":"@/a"})"));
        QCOMPARE(askServer(), std::optional<AppUpdate>());
    }

    void noServer() {
        // Replaces the address set by init() with a port where nobody listens; the next init()
        // sets a working one again.
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        QCOMPARE(askServer(), std::optional<AppUpdate>());
    }

    // The real limit: a server that never answers gives no offer after 8 seconds, not before.
    void timeLimit() {
        server->on("GET", latestPath, HttpReply::withMode(HttpReply::Mode::silent));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(askServer(), std::optional<AppUpdate>());
        // The lower bound allows a timer to fire 100 ms early. The upper bound leaves a slow
        // machine 4 seconds beyond the limit.
        QVERIFY2(clock.elapsed() >= 7900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
    }

    // The first check proves that 1.3.0 is offered until skip() stores it. The same answer then
    // gives nothing, while 1.3.1 is offered because the skip covers one exact version.
    void skipThenCheck() {
        server->on("GET", latestPath, answer(R"({"version":"1.3.0","url":"@/a"})"));
        QVERIFY(askServer().has_value());
        await::run(Updater::i().skip(u"1.3.0"_s));
        QCOMPARE(fakes.preferences->values.value(Updater::skippedKey).toString(), u"1.3.0"_s);
        QCOMPARE(askServer(), std::optional<AppUpdate>());
        server->on("GET", latestPath, answer(R"({"version":"1.3.1","url":"@/a"})"));
        QCOMPARE(askServer(), offer(u"1.3.1"_s, QString(), u"https://example.com/a"_s));
    }

    void skipSwallowsFailure() {
        fakes.preferences->failOn << u"setText"_s;
        await::run(Updater::i().skip(u"1.3.0"_s)); // must not throw
        // The fake records the call even though it fails. This shows that skip() did try to write,
        // and the next line that nothing was stored.
        QVERIFY(fakes.preferences->calls.contains(u"preferences.setText update_skipped_version 1.3.0"_s));
        QVERIFY(!fakes.preferences->values.contains(Updater::skippedKey));
    }
};

// Runs with a QCoreApplication: sockets and timers get their event loop, and no display is needed.
QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
