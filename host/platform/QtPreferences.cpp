/*
 * Keeps the preferences in a map in memory and copies the whole map to the INI file from another
 * thread. A setter goes through write() to changed(), which starts a write if none is under way
 * and otherwise leaves _dirty set; once written() has taken in a result, it starts one more write
 * for whatever changed meanwhile. The writer works on copies, so the map, _dirty and _inFlight
 * need no lock as long as the store is used from one thread.
 */
#include "QtPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

using platform::ServiceFailure;

Q_LOGGING_CATEGORY(lcPrefs, "tolvane.preferences")

namespace {
ServiceFailure wrongType(const QString &key, const char *type) {
    return ServiceFailure(QStringLiteral("preference %1 is not %2").arg(key, QLatin1String(type)));
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

QString QtPreferences::writeIni(const QString &path, const QMap<QString, QVariant> &values) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    if (!QFile::exists(path)) {
        // Made owner-only before anything is in it; the whole-file replacement keeps that.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    // Also narrows a file that was there before with wider permissions.
    QFile::setPermissions(path, ownerOnly);
    QSettings settings(path, QSettings::IniFormat);
    // QSettings starts from what the file holds, so without this a key removed from the map would
    // live on in the file.
    settings.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    QFile::setPermissions(path, ownerOnly);
    return settings.status() == QSettings::NoError ? QString() : QStringLiteral("cannot store preferences in ") + path;
}

QString QtPreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tolvane.ini");
}

QtPreferences::QtPreferences(const QString &path, Writer writer)
    : _path(path), _writer(std::move(writer)), _receiver(std::make_unique<QObject>()) {
    if (QFile::exists(path))
        QFile::setPermissions(path, ownerOnly);
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        _values.insert(key, settings.value(key));
}

// Has to finish before the members go: _receiver is destroyed ahead of _inFlight, so a writer
// still running would post to a dead object.
QtPreferences::~QtPreferences() { waitForWritten(); }

QString QtPreferences::path() const { return _path; }

std::optional<QVariant> QtPreferences::read(const QString &key) {
    const auto it = _values.constFind(key);
    if (key.isEmpty() || it == _values.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> QtPreferences::text(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QStringList) // an unquoted list written by hand: its text as a whole
        return v->toStringList().join(QStringLiteral(", "));
    return v->toString();
}

std::optional<bool> QtPreferences::flag(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // A flag loaded from the file is the text "true", one set in this run is still a bool. "TRUE"
    // passes too, while "1" throws.
    const QString s = v->toString().toLower();
    if (s == u"true" || s == u"false")
        return s == u"true";
    throw wrongType(key, "a flag");
}

std::optional<qint64> QtPreferences::integer(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // Parsed from the text, so a real stored as 3.0 reads as 3 (its text is "3"), and 3.5 or an
    // empty text throws.
    const qint64 n = v->toString().toLongLong(&ok);
    if (!ok)
        throw wrongType(key, "a whole number");
    return n;
}

std::optional<double> QtPreferences::real(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toString().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw wrongType(key, "a number");
    return d;
}

void QtPreferences::setText(const QString &key, const QString &value) { write(key, value); }
void QtPreferences::setFlag(const QString &key, bool value) { write(key, value); }
void QtPreferences::setInteger(const QString &key, qint64 value) { write(key, value); }

void QtPreferences::setReal(const QString &key, double value) {
    if (!std::isfinite(value))
        throw ServiceFailure(QStringLiteral("preference %1 is not a number").arg(key));
    write(key, value);
}

void QtPreferences::remove(const QString &key) {
    if (key.isEmpty() || !_values.remove(key))
        return;
    changed();
}

QStringList QtPreferences::keys() { return _values.keys(); }

void QtPreferences::write(const QString &key, const QVariant &value) {
    if (key.isEmpty())
        throw ServiceFailure(QStringLiteral("preference without a key"));
    // Checked before the map is touched, so a refused write changes nothing. Errors of the writing
    // itself come later and reach only the log.
    if (QFileInfo(_path).isDir())
        throw ServiceFailure(QStringLiteral("cannot store preferences in ") + _path);
    _values.insert(key, value);
    changed();
}

void QtPreferences::changed() {
    _dirty = true;
    // Three changes during one write therefore cost one further write, not three.
    if (!_inFlight.valid())
        startWrite();
}

void QtPreferences::startWrite() {
    _dirty = false;
    QObject *receiver = _receiver.get();
    _inFlight = std::async(std::launch::async, [this, receiver, writer = _writer, path = _path, values = _values] {
        QString error = writer(path, values);
        // Dropped by Qt if the store (and with it the receiver) is gone by then.
        QMetaObject::invokeMethod(
            receiver, [this] { written(); }, Qt::QueuedConnection);
        return error;
    });
}

void QtPreferences::written() {
    if (!_inFlight.valid() || _inFlight.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return; // the news of a write that waitForWritten has already taken in
    // get() leaves _inFlight invalid, which is what lets the next write start. A failed write is
    // not repeated by itself; the values stay in memory and go out with the next change.
    if (const QString error = _inFlight.get(); !error.isEmpty())
        qCWarning(lcPrefs).noquote() << error;
    if (_dirty)
        startWrite();
}

void QtPreferences::waitForWritten() {
    // A loop, because written() starts another write when _dirty is set; it ends after a write
    // during which nothing changed.
    while (_inFlight.valid()) {
        _inFlight.wait();
        written();
    }
}
