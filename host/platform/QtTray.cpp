#include "QtTray.h"

#include "Assets.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

using platform::ServiceFailure;
using platform::TrayEvent;

QtTray::QtTray() = default;

QtTray::~QtTray() { delete _icon; }

QSystemTrayIcon *QtTray::icon() const { return _icon; }

QSystemTrayIcon &QtTray::iconOrThrow() {
    // Asked once (the question may go over the session bus, synchronously, and a tooltip changes
    // at every alert); a desktop without a tray is asked again a minute later, since a panel may
    // come up after a program started with the computer.
    if (!_available && _askAgain.hasExpired()) {
        _available = QSystemTrayIcon::isSystemTrayAvailable();
        _askAgain = QDeadlineTimer(std::chrono::minutes(1));
    }
    if (!_available)
        throw ServiceFailure(QStringLiteral("no system tray"));
    if (!_icon) {
        _icon = new QSystemTrayIcon(QCoreApplication::instance());
        connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            std::optional<TrayEvent> event;
            if (reason == QSystemTrayIcon::Trigger)
                event = TrayEvent::leftPress;
            else if (reason == QSystemTrayIcon::Context)
                event = TrayEvent::rightPress;
            // A copy: the listener may replace itself.
            if (auto listener = _listener; event && listener) {
                try {
                    listener(*event);
                } catch (const std::exception &) {
                    // The listener's own failure stays with it; it must not unwind into Qt.
                }
            }
        });
    }
    return *_icon;
}

void QtTray::setIcon(const QString &asset) {
    const QIcon image(QPixmap::fromImage(assets::png(asset)));
    if (image.isNull())
        throw ServiceFailure(QStringLiteral("cannot read tray image ") + asset);
    QSystemTrayIcon &icon = iconOrThrow();
    icon.setIcon(image);
    icon.show();
}

void QtTray::setToolTip(const QString &text) { iconOrThrow().setToolTip(text); }

void QtTray::setListener(std::function<void(TrayEvent)> listener) { _listener = std::move(listener); }

void QtTray::showMessage(const QString &title, const QString &body) {
    if (!_icon || !_icon->isVisible())
        throw ServiceFailure(QStringLiteral("no tray icon for a message"));
    if (!QSystemTrayIcon::supportsMessages())
        throw ServiceFailure(QStringLiteral("the tray shows no messages"));
    _icon->showMessage(title, body, _icon->icon());
}
