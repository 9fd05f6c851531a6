#pragma once
// Tray icon over QSystemTrayIcon: the app's image, a tooltip and the owner's presses on it, with no
// menu. Where the desktop has no tray every call throws platform::ServiceFailure.

#include "platform/Platform.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

class QSystemTrayIcon;

class QtTray final : public QObject, public platform::Tray {
    Q_OBJECT
public:
    QtTray();
    ~QtTray() override;

    void setIcon(const QString &asset) override;
    void setToolTip(const QString &text) override;
    void setListener(std::function<void(platform::TrayEvent)> listener) override;

    // A message balloon from the icon, for desktops without a notification service. Throws when
    // the icon is not up or the tray cannot show messages.
    void showMessage(const QString &title, const QString &body);

    // The icon, or null before the first call (for tests).
    QSystemTrayIcon *icon() const;

private:
    QSystemTrayIcon &iconOrThrow();

    QPointer<QSystemTrayIcon> _icon; // parented to the application
    bool _available = false;
    QDeadlineTimer _askAgain{0}; // when a tray found missing is asked for again
    std::function<void(platform::TrayEvent)> _listener;
};
