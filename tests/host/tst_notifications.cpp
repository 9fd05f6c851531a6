// Desktop notifications reach a freedesktop notification service on a private session bus (a
// dbus-daemon started by the test, with a small notification service registered on it), and fall
// back to the tray icon where the bus has no such service or does not answer. Showing one never
// waits for the bus.

#include "platform/QtNotifications.h"
#include "platform/QtTray.h"

#include "NotificationServer.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

QStringList logged;
QtMessageHandler previousHandler = nullptr;

void keep(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (QByteArray(context.category) == "tolvane.notifications")
        logged << text;
    previousHandler(type, context, text);
}

class NotificationsTest : public QObject {
    Q_OBJECT

    PrivateBus _bus;
    QString _address;

    // The host's notifications, talking to the private bus, set up as the order watcher does.
    std::unique_ptr<QtNotifications> notifications() {
        auto n = std::make_unique<QtNotifications>(std::make_shared<QtTray>(),
                                                   QDBusConnection::connectToBus(_address, QStringLiteral("client")));
        n->setup(QStringLiteral("핀두마트 사장님"));
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        previousHandler = qInstallMessageHandler(keep);
        QStandardPaths::setTestModeEnabled(true);
        QString why;
        if (!_bus.start(&why))
            QSKIP(qPrintable(why));
        _address = _bus.address;
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    void notificationReachesTheService_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("one order") << QStringLiteral("새 주문 1건")
                                   << QStringLiteral("핀두마트 사장님에서 확인해 주세요.");
        QTest::newRow("marks in the text")
            << QStringLiteral("새 주문 12건 <b>&amp;</b>") << QStringLiteral("첫 줄\n둘째 줄 \"따옴표\" & <꺾쇠>");
    }

    void notificationReachesTheService() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        NotificationServer server(_address);
        QVERIFY(server.serve());
        notifications()->show(title, body);

        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 1, 5000);
        const Received &r = server.received.first();
        QCOMPARE(r.appName, QStringLiteral("핀두마트 사장님"));
        QCOMPARE(r.replacesId, 0u);
        QCOMPARE(r.summary, title);
        QCOMPARE(r.body, body);
        QVERIFY(r.actions.isEmpty());
        QCOMPARE(r.expire, -1);
        QCOMPARE(r.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(r.hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(1));
        QVERIFY2(r.icon.isEmpty() || QFileInfo(r.icon).isFile(), qPrintable(r.icon));
    }

    // A refusal by the service arrives after show() returned; it must not unwind into the caller
    // or the event loop.
    void refusalOfTheServiceIsSwallowed() {
        NotificationServer server(_address);
        server.refuse = true;
        QVERIFY(server.serve());
        const auto n = notifications();
        n->show(QStringLiteral("새 주문 1건"), QStringLiteral("본문"));
        n->show(QStringLiteral("새 주문 2건"), QStringLiteral("본문"));
        QTRY_COMPARE_WITH_TIMEOUT(server.received.size(), 2, 5000);
        QTest::qWait(100); // the error answers are handled here
        QCOMPARE(server.received.last().summary, QStringLiteral("새 주문 2건"));
    }

    // Without a notification service the message goes to the tray icon (the offscreen platform has
    // none either, so it is shown nowhere and logged); the caller is never failed.
    void withoutServiceTheTrayIsAsked() {
        QDBusConnection client = QDBusConnection::connectToBus(_address, QStringLiteral("client"));
        QVERIFY(client.isConnected());
        QVERIFY(!client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value());
        logged.clear();
        notifications()->show(QStringLiteral("새 주문 1건"), QStringLiteral("본문"));
        QTRY_VERIFY(logged.join(u'\n').contains(QStringLiteral("goes to the tray")));
        QTRY_VERIFY(logged.join(u'\n').contains(QStringLiteral("could not be shown")));
    }

    // A session bus that has stopped answering (here: its daemon is stopped) must not hold up the
    // alert: show() returns at once, and the message goes to the tray after a few seconds.
    void stuckBusNeverDelaysTheCaller() {
        const auto n = notifications();
        QVERIFY(_bus.pid() > 0);
        ::kill(pid_t(_bus.pid()), SIGSTOP);
        logged.clear();
        QElapsedTimer clock;
        clock.start();
        n->show(QStringLiteral("새 주문 1건"), QStringLiteral("본문"));
        const qint64 ms = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(logged.join(u'\n').contains(QStringLiteral("goes to the tray")), 10000);
        ::kill(pid_t(_bus.pid()), SIGCONT);
        QVERIFY2(ms < 200, qPrintable(QString::number(ms)));
    }
};

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
