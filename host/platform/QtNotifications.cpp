#include "QtNotifications.h"

#include "QtTray.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <utility>

#ifdef TOLVANE_FREEDESKTOP
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

Q_LOGGING_CATEGORY(lcNotify, "tolvane.notifications")

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");

// The tray image as a file that the notification service can read; empty when it cannot be written.
QString iconFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString path = dir + QStringLiteral("/tray.png");
    if (QFile::exists(path))
        return path;
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFile::copy(QStringLiteral(":/images/tray.png"), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}
} // namespace

#ifdef TOLVANE_FREEDESKTOP
QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray) : _tray(std::move(tray)) {}

QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray, const QDBusConnection &bus)
    : _bus(bus), _busGiven(true), _tray(std::move(tray)) {}

QDBusConnection &QtNotifications::_connection() {
    if (!std::exchange(_busGiven, true))
        _bus = QDBusConnection::sessionBus();
    return _bus;
}
#else
QtNotifications::QtNotifications(std::shared_ptr<QtTray> tray) : _tray(std::move(tray)) {}
#endif

void QtNotifications::setup(const QString &appName) {
    _appName = appName;
    if (_icon.isEmpty())
        _icon = iconFile();
}

void QtNotifications::show(const QString &title, const QString &body) {
    const std::shared_ptr<QtTray> tray = _tray;
#ifdef TOLVANE_FREEDESKTOP
    // Sent without asking the bus first whether the service is there (a blocking call that a stuck
    // bus would hold for up to 25 s): a missing service answers the call with an error at once, and
    // the message then goes to the tray; a bus that does not answer at all gets a few seconds.
    if (QDBusConnection &bus = _connection(); bus.isConnected()) {
        QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}}; // normal, not silent
        if (!QGuiApplication::desktopFileName().isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                           service, QStringLiteral("Notify"));
        call << _appName << uint(0) << _icon << title << body << QStringList() << hints << int(-1);
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerLimitMs), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, tray, title, body] {
            watcher->deleteLater();
            if (!watcher->isError())
                return;
            qCInfo(lcNotify).noquote() << "the notification service did not take the notification ("
                                       << watcher->error().message() << "); it goes to the tray";
            try {
                if (!tray)
                    throw platform::ServiceFailure(QStringLiteral("no tray"));
                tray->showMessage(title, body);
            } catch (const std::exception &e) {
                // Nowhere left to show it; notifications are not worth a failure.
                qCWarning(lcNotify) << "the notification could not be shown:" << e.what();
            }
        });
        return;
    }
#endif
    if (!tray)
        throw platform::ServiceFailure(QStringLiteral("no notification service"));
    tray->showMessage(title, body);
}
