#pragma once
// Preferences store: an INI file in the program's configuration folder ("tolvane.ini"). Every
// write reaches the file at once, and the file is readable by its owner only, because it may hold
// the session token on machines without a keychain. Values are read back by their text form (a
// flag is true or false, an integer a whole number, a real any number); a value that does not read
// as the asked type throws platform::ServiceFailure, and so does a write that cannot be stored.

#include "platform/Platform.h"

#include <memory>

class QSettings;
class QVariant;

class QtPreferences final : public platform::Preferences {
public:
    // The configuration folder's "tolvane.ini".
    static QString defaultPath();

    explicit QtPreferences(const QString &path = defaultPath());
    ~QtPreferences() override;

    QString path() const;

    std::optional<QString> text(const QString &key) override;
    std::optional<bool> flag(const QString &key) override;
    std::optional<qint64> integer(const QString &key) override;
    std::optional<double> real(const QString &key) override;
    void setText(const QString &key, const QString &value) override;
    void setFlag(const QString &key, bool value) override;
    void setInteger(const QString &key, qint64 value) override;
    void setReal(const QString &key, double value) override;
    void remove(const QString &key) override;
    QStringList keys() override;

private:
    std::optional<QVariant> read(const QString &key);
    void write(const QString &key, const QVariant &value);
    void commit();

    std::unique_ptr<QSettings> _settings;
};
