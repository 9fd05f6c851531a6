#pragma once
// A desktop's notification service for tests: it takes the name org.freedesktop.Notifications on
// the session bus at `address` (a private bus of the test's own) and records every Notify call.
// Header-only; link Qt6::DBus.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

// One Notify call as the service received it.
struct Received {
    QString appName;
    uint replacesId = 99;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire = 0;
};

// A notification service like a desktop's, on the bus at `address`, recording what it is asked.
class NotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServer(const QString &address)
        : _bus(QDBusConnection::connectToBus(address, QStringLiteral("server"))) {}
    ~NotificationServer() override {
        _bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        _bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    // Takes the service's name and path on the bus.
    bool serve() {
        return _bus.isConnected() &&
               _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots) &&
               _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QList<Received> received;
    bool refuse = false; // answer Notify with an error

public Q_SLOTS:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expire_timeout) {
        received << Received{app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout};
        if (refuse)
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
        return uint(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    QDBusConnection _bus;
};
