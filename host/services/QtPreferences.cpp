/*
 * Stores typed preferences in an INI file through QSettings. The typed getters go through read,
 * which gives nullopt for an absent key, and then convert the value's text, because values loaded
 * from an INI file come back as strings whatever type was written. The setters and remove end in
 * commit, which writes the file, narrows its permissions and throws when QSettings reports an
 * error.
 */
#include "QtPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

using platform::ServiceFailure;

namespace {
ServiceFailure wrongType(const QString &key, const char *type) {
    return ServiceFailure(QStringLiteral("preference %1 is not %2").arg(key, QLatin1String(type)));
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

QString QtPreferences::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tolvane.ini");
}

QtPreferences::QtPreferences(const QString &path)
    : _settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {
    // Narrows a file that already exists with wider permissions; a file made later gets them in
    // commit.
    if (QFile::exists(path))
        QFile::setPermissions(path, ownerOnly);
}

QtPreferences::~QtPreferences() = default;

QString QtPreferences::path() const { return _settings->fileName(); }

std::optional<QVariant> QtPreferences::read(const QString &key) {
    if (key.isEmpty() || !_settings->contains(key))
        return std::nullopt;
    return _settings->value(key);
}

std::optional<QString> QtPreferences::text(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    // QSettings splits an unquoted value at its commas, so both a,b and a, b in the file come back
    // as "a, b".
    if (v->typeId() == QMetaType::QStringList) // an unquoted list written by hand: its text as a whole
        return v->toStringList().join(QStringLiteral(", "));
    return v->toString();
}

std::optional<bool> QtPreferences::flag(const QString &key) {
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    // A flag set in this run is still a bool in memory; one loaded from the file is text and is
    // compared below, where TRUE passes but 1 and yes throw.
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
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
    // The whole text must be a number: 42 passes, while 1.5, 12x and an empty value throw.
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
    // QSettings takes an empty key to mean every key in the group, so passing it on would wipe the
    // store.
    if (key.isEmpty())
        return;
    _settings->remove(key);
    commit();
}

QStringList QtPreferences::keys() { return _settings->allKeys(); }

void QtPreferences::write(const QString &key, const QVariant &value) {
    if (key.isEmpty())
        throw ServiceFailure(QStringLiteral("preference without a key"));
    _settings->setValue(key, value);
    commit();
}

// The folder must exist before sync can write the file. Permissions are set after sync, which may
// have created the file, and before the status check, so that they are narrowed even when this
// throws.
void QtPreferences::commit() {
    const QString file = _settings->fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    _settings->sync();
    if (QFile::exists(file))
        QFile::setPermissions(file, ownerOnly);
    if (_settings->status() != QSettings::NoError)
        throw ServiceFailure(QStringLiteral("cannot store preferences in ") + file);
}
