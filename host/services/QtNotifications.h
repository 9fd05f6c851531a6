#pragma once
// Desktop notifications. Where a freedesktop notification service is on the session bus (or can be
// started by it), a notification goes there (org.freedesktop.Notifications.Notify, sent without
// waiting for the answer); elsewhere, or when the service answers with an error, it becomes a
// message balloon of the tray icon. A notification that can go nowhere throws
// platform::ServiceFailure.

#include "platform/Platform.h"

#include <memory>

#ifdef TOLVANE_FREEDESKTOP
#include <QDBusConnection>
#endif

class QtTray;

class QtNotifications final : public platform::Notifications {
public:
    explicit QtNotifications(std::shared_ptr<QtTray> tray);
#ifdef TOLVANE_FREEDESKTOP
    // Talks to the notification service on `bus` instead of the session bus.
    QtNotifications(std::shared_ptr<QtTray> tray, const QDBusConnection &bus);
#endif

    void setup(const QString &appName) override;
    void show(const QString &title, const QString &body) override;

private:
#ifdef TOLVANE_FREEDESKTOP
    bool serviceAvailable();
    QDBusConnection _bus;
#endif
    std::shared_ptr<QtTray> _tray;
    QString _appName;
    QString _icon; // a file with the app's icon for the notification service, or empty
};
