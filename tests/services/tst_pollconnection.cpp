// The watcher's poll over HTTPS with HTTP/2, where Qt carries every request to one host over one
// pooled connection: a connection that goes dead (a change of network) must not carry the next
// polls. A TLS HTTP/2 server of the test's own (tests/support/h2_server.py) answers the first poll on
// its first connection, then holds that connection silent while new connections are answered.

#include "Await.h"
#include "FakePlatform.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/Watcher.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestPollConnection : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    QProcess server;
    QStringList lines; // what the server said, line by line

    void readServer() {
        while (server.canReadLine())
            lines << QString::fromUtf8(server.readLine()).trimmed();
    }
    QStringList answeredOn(int connection) {
        readServer();
        return lines.filter(u"request %1 /marts/me/orders/watch"_s.arg(connection)).filter(u" answered"_s);
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QString python = u"/usr/bin/python3"_s;
        if (!QFile::exists(python))
            python = QStandardPaths::findExecutable(u"python3"_s);
        QProcess probe;
        probe.start(python, {u"-c"_s, u"import h2"_s});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP("python3 with the h2 module is not installed (Debian: python3-h2)");

        const QString tls = QStringLiteral(TOLVANE_TEST_TLS_DIR);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(python, {QStringLiteral(TOLVANE_TEST_SUPPORT_DIR) + u"/h2_server.py"_s, tls + u"/test-cert.pem"_s,
                              tls + u"/test-key.pem"_s, u"--answer-first"_s, u"1"_s});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
        const QString first = QString::fromUtf8(server.readLine()).trimmed();
        QVERIFY2(first.startsWith(u"listening on "_s), qPrintable(first));
        config::setApiBaseUrlForTesting(u"https://127.0.0.1:"_s + first.mid(13));

        // The test's certificate is trusted as an authority, for this run only.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(tls + u"/test-cert.pem"_s));
        QSslConfiguration::setDefaultConfiguration(ssl);
    }

    void cleanupTestCase() {
        server.kill();
        server.waitForFinished(3000);
    }

    void init() { fakes = FakePlatform::install(); }

    void deadConnectionIsLeftForANewOne() {
        RadaApiProbe::setToken(u"tok-1"_s);
        const Watcher::Periods periods{1000ms, 1500ms, 30ms, 20ms};
        Watcher w(periods);
        await::run(w.start());
        QCOMPARE(answeredOn(1).size(), 1); // the first poll, over HTTP/2 on the first connection
        QVERIFY(lines.filter(u"request 1 /marts/me/orders/watch?since=0"_s).size() == 1);

        // The first connection is dead from now on: the poll on it times out, and the next one goes
        // out on a new connection, answered within two periods of the failure.
        QTRY_VERIFY_WITH_TIMEOUT(!answeredOn(2).isEmpty(), periods.pollLimit.count() + 3 * periods.poll.count());
        QTRY_VERIFY_WITH_TIMEOUT(probe(w).misses() == 0 && !w.cantWatch(), 2 * periods.poll.count());
        QVERIFY2(lines.filter(u"request 1 "_s).filter(u" silent"_s).size() >= 1, qPrintable(lines.join(u'\n')));

        // Later polls stay on the new connection.
        const qsizetype before = answeredOn(2).size();
        QTRY_VERIFY_WITH_TIMEOUT(answeredOn(2).size() >= before + 2, 4 * periods.poll.count());
        QVERIFY(!w.cantWatch());
        await::run(w.stop());
        RadaApiProbe::setToken({});
    }
};

QTEST_GUILESS_MAIN(TestPollConnection)
#include "tst_pollconnection.moc"
