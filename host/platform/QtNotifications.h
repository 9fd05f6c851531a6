#pragma once
// Desktop notifications. Each notification is sent to the freedesktop notification service on the
// session bus (org.freedesktop.Notifications.Notify) without waiting for the answer and without a
// blocking question to the bus; where there is no bus, or the call answers with an error (no such
// service) or not within a few seconds, it becomes a message balloon of the tray icon instead. A notification that can
// go nowhere throws platform::ServiceFailure.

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
    static constexpr int answerLimitMs = 5000; // then the message goes to the tray instead
    // The session bus is connected at the first notification, not at start: the sign-in screen
    // never waits for it.
    QDBusConnection &_connection();
    QDBusConnection _bus{QString()};
    bool _busGiven = false;
#endif
    std::shared_ptr<QtTray> _tray;
    QString _appName;
    QString _icon; // a file with the app's icon for the notification service, or empty
};
