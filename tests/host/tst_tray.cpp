// The tray icon on a desktop tray: a StatusNotifierWatcher (the tray host's side of the protocol that
// KDE, GNOME's extensions and most panels speak) on a private session bus, with Qt's X11 platform
// in an Xvfb. The icon comes up with the app's image and tooltip, a left press on it reaches the
// listener as leftPress, and a right press as rightPress.

#include "platform/QtTray.h"

#include <atomic>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

using platform::TrayEvent;

namespace {

// The tray host's watcher, answering on a thread of its own: Qt asks it synchronously.
class StatusNotifierWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const {
        ++hostAsked;
        return true;
    }
    mutable std::atomic<int> hostAsked{0}; // how often the app asked whether a tray host is there
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&_mutex);
        return _items;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) {
        QMutexLocker lock(&_mutex);
        _items << service;
    }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex _mutex;
    QStringList _items;
};

// Reads an array of images, a(iiay): width, height, ARGB pixels. The number of images, or -1 when
// an image's pixels do not match its size.
int readImages(const QDBusArgument &arg) {
    int images = 0;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray argb;
        arg.beginStructure();
        arg >> w >> h >> argb;
        arg.endStructure();
        images = images < 0 || argb.size() != w * h * 4 ? -1 : images + 1;
    }
    arg.endArray();
    return images;
}

// The answer to a call; the item answers from this thread's event loop, so it runs meanwhile.
QDBusMessage finished(QDBusPendingCall call) {
    QDeadlineTimer deadline(5000);
    while (!call.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    return call.reply();
}

// A notification service beside the tray host, for the messages that the icon itself shows.
class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList shown() const {
        QMutexLocker lock(&_mutex);
        return _shown;
    }

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int) {
        QMutexLocker lock(&_mutex);
        _shown << summary + u'|' + body;
        return uint(_shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    mutable QMutex _mutex;
    QStringList _shown;
};

// A property of the app's tray item, to be read as the struct it is (through a const argument:
// the non-const one is for writing).
QDBusArgument propertyOf(QDBusConnection &bus, const QString &service, const QString &name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = finished(bus.asyncCall(get));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT
public:
    explicit TrayTest(QString noDesktop) : _noDesktop(std::move(noDesktop)) {}

private:
    const QString _noDesktop; // why the desktop could not be set up, if it could not

    QThread _hostThread;
    StatusNotifierWatcher *_watcher = nullptr;
    NotificationService *_notifications = nullptr;
    QDBusConnection _probe{QStringLiteral("none")};
    QtTray _tray;
    QList<TrayEvent> _events;

    // The bus name of the app's tray item, once it registered with the watcher.
    QString item() const {
        const QStringList items = _watcher->items();
        return items.isEmpty() ? QString() : items.first().section(u'/', 0, 0);
    }

    // ToolTip: (sa(iiay)ss), the text as its title.
    QString toolTipTitle() {
        const QDBusArgument tip = propertyOf(_probe, item(), QStringLiteral("ToolTip"));
        QString icon, title, text;
        tip.beginStructure();
        tip >> icon;
        readImages(tip);
        tip >> title >> text;
        tip.endStructure();
        return title;
    }

    // A press on the item as the tray host reports it; returns once the item has answered.
    bool press(const QString &method) {
        QDBusMessage m = QDBusMessage::createMethodCall(item(), QStringLiteral("/StatusNotifierItem"),
                                                        QStringLiteral("org.kde.StatusNotifierItem"), method);
        m << 10 << 10;
        return finished(_probe.asyncCall(m)).type() == QDBusMessage::ReplyMessage;
    }

private Q_SLOTS:
    void initTestCase() {
        if (!_noDesktop.isEmpty())
            QSKIP(qPrintable(_noDesktop));
        _watcher = new StatusNotifierWatcher;
        _watcher->moveToThread(&_hostThread);
        _hostThread.start();
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        QDBusConnection host = QDBusConnection::connectToBus(address, QStringLiteral("host"));
        QVERIFY(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), _watcher,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        _notifications = new NotificationService;
        _notifications->moveToThread(&_hostThread);
        QVERIFY(host.registerObject(QStringLiteral("/org/freedesktop/Notifications"), _notifications,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(host.registerService(QStringLiteral("org.freedesktop.Notifications")));
        _probe = QDBusConnection::connectToBus(address, QStringLiteral("probe"));
        QVERIFY(_probe.isConnected());
    }

    void cleanupTestCase() {
        _hostThread.quit();
        _hostThread.wait();
        delete _watcher;
        delete _notifications;
    }

    void iconComesUpWithImageAndToolTip() {
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        _tray.setIcon(QStringLiteral("assets/images/tray.png"));
        _tray.setToolTip(QStringLiteral("핀두마트 사장님 · 처리할 주문 3건"));
        QTRY_VERIFY_WITH_TIMEOUT(!item().isEmpty(), 5000);

        // IconPixmap: a(iiay), the image in sizes of the tray's choosing.
        const QDBusArgument pixmaps = propertyOf(_probe, item(), QStringLiteral("IconPixmap"));
        const int images = readImages(pixmaps);
        QVERIFY2(images > 0, "no image, or one whose size does not match its pixels");

        QTRY_COMPARE_WITH_TIMEOUT(toolTipTitle(), QStringLiteral("핀두마트 사장님 · 처리할 주문 3건"), 5000);
    }

    void pressesReachTheListener() {
        _tray.setIcon(QStringLiteral("assets/images/tray.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!item().isEmpty(), 5000);
        _tray.setListener([this](TrayEvent e) { _events << e; });
        QVERIFY(press(QStringLiteral("Activate")));
        QCOMPARE(_events, QList<TrayEvent>{TrayEvent::leftPress});
        QVERIFY(press(QStringLiteral("ContextMenu")));
        QCOMPARE(_events, (QList<TrayEvent>{TrayEvent::leftPress, TrayEvent::rightPress}));

        // Without a listener a press does nothing, and a throwing listener stays inside it.
        _tray.setListener({});
        QVERIFY(press(QStringLiteral("Activate")));
        QCOMPARE(_events.size(), 2);
        _tray.setListener([this](TrayEvent e) {
            _events << e;
            throw platform::ServiceFailure(QStringLiteral("the window is gone"));
        });
        QVERIFY(press(QStringLiteral("Activate")));
        QCOMPARE(_events.size(), 3);
    }

    // Whether there is a tray is asked over the bus, synchronously: once, not at every tooltip.
    void toolTipsDoNotAskTheBusAgain() {
        _tray.setIcon(QStringLiteral("assets/images/tray.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!item().isEmpty(), 5000);
        const int before = _watcher->hostAsked;
        for (int k = 1; k <= 20; ++k)
            _tray.setToolTip(QStringLiteral("핀두마트 사장님 · 처리할 주문 %1건").arg(k));
        QCOMPARE(_watcher->hostAsked - before, 0);
        QTRY_COMPARE_WITH_TIMEOUT(toolTipTitle(), QStringLiteral("핀두마트 사장님 · 처리할 주문 20건"), 5000);
    }

    // Where no notification service took a notification, the tray icon shows it.
    void messageFromTheIcon() {
        _tray.setIcon(QStringLiteral("assets/images/tray.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!item().isEmpty(), 5000);
        QVERIFY(QSystemTrayIcon::supportsMessages());
        _tray.showMessage(QStringLiteral("새 주문 1건"), QStringLiteral("핀두마트 사장님에서 확인해 주세요."));
        QTRY_COMPARE_WITH_TIMEOUT(_notifications->shown(),
                                  QStringList{QStringLiteral("새 주문 1건|핀두마트 사장님에서 확인해 주세요.")}, 5000);
    }
};

// Runs the test once the desktop (bus and display) is set up, or with the reason why it is not.
int runTrayTest(int argc, char *argv[], const QString &noDesktop) {
    QApplication app(argc, argv);
    TrayTest test(noDesktop);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tray.moc"
