/*
 * Sends notifications over D-Bus when a service is available and through the tray otherwise. setup
 * stores the name and icon that show puts into the call, so it belongs before the first show. show
 * asks for the service anew each time, so one that appears or goes away later is noticed. The
 * answer to the call reaches a watcher after show has returned, so a fallback to the tray from
 * there cannot report a failure to the caller.
 */
#include "QtNotifications.h"

#include "QtTray.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

#ifdef TOLVANE_FREEDESKTOP
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");

// The tray image as a file that the notification service can read; empty when it cannot be written.
QString iconFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString path = dir + QStringLiteral("/tray.png");
    // A file written by an earlier run is used as it stands.
    if (QFile::exists(path))
        return path;
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFile::copy(QStringLiteral(":/images/tray.png"), path))
        return {};
    // A file copied out of Qt's resources is read-only, so the owner's write permission is put
    // back.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}
} // namespace

#ifdef TOLVANE_FREEDESKTOP
QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray)
    : QtNotifications(std::move(tray), QDBusConnection::sessionBus()) {}

QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray, const QDBusConnection &bus)
    : _bus(bus), _tray(std::move(tray)) {}
#else
QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray) : _tray(std::move(tray)) {}
#endif

void QtNotifications::setup(const QString &appName) {
    _appName = appName;
    if (_icon.isEmpty())
        _icon = iconFile();
}

#ifdef TOLVANE_FREEDESKTOP
bool QtNotifications::serviceAvailable() {
    if (!_bus.isConnected())
        return false;
    QDBusConnectionInterface *bus = _bus.interface();
    if (!bus)
        return false;
    // A failed query yields false here and an empty list below, and so counts as no service.
    if (bus->isServiceRegistered(service).value())
        return true;
    return bus->activatableServiceNames().value().contains(service);
}
#endif

void QtNotifications::show(const QString &title, const QString &body) {
    // The callback below holds this copy instead of the object, which may be gone when the answer
    // comes.
    const std::shared_ptr<QtTray> tray = _tray;
#ifdef TOLVANE_FREEDESKTOP
    if (serviceAvailable()) {
        QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}}; // normal, not silent
        if (!QGuiApplication::desktopFileName().isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                           service, QStringLiteral("Notify"));
        // Order and types must match the signature of Notify, hence the explicit uint and int: 0
        // replaces no earlier notification, and -1 leaves the display time to the service.
        call << _appName << uint(0) << _icon << title << body << QStringList() << hints << int(-1);
        auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, tray, title, body] {
            watcher->deleteLater();
            if (!watcher->isError() || !tray)
                return;
            try {
                tray->showMessage(title, body);
            } catch (const std::exception &) {
                // Nowhere left to show it; notifications are not worth a failure.
            }
        });
        return;
    }
#endif
    if (!tray)
        throw platform::ServiceFailure(QStringLiteral("no notification service"));
    tray->showMessage(title, body);
}
