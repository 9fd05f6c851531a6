#pragma once
// Preferences store: an INI file in the program's configuration folder ("tolvane.ini"), read once
// when the store is made. Reads and writes work on the values in memory; every change is written to
// the file on a thread of its own, so that a large value (a cached order list) never holds up the
// UI thread. Changes made while a write is under way are written right after it, and the store
// waits for the last write when it goes away. The file is replaced whole (written beside it, then
// renamed), so a program that ends during a write leaves the old file or the new one, never a
// broken one; and it is readable by its owner only, because it may hold the session token on
// machines without a keychain. Values are read back by their text form (a flag is true or false,
// an integer a whole number, a real any number); a value that does not read as the asked type
// throws platform::ServiceFailure, and so does a write to a place where no file can be.

#include "platform/Platform.h"

#include <QMap>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>

class QObject;

class QtPreferences final : public platform::Preferences {
public:
    // The configuration folder's "tolvane.ini".
    static QString defaultPath();

    // Writes the whole file; gives the error text, or the empty text when it went well. Runs on the
    // writing thread.
    using Writer = std::function<QString(const QString &path, const QMap<QString, QVariant> &values)>;
    static QString writeIni(const QString &path, const QMap<QString, QVariant> &values);

    explicit QtPreferences(const QString &path = defaultPath(), Writer writer = writeIni);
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

    // Waits until every change made so far is in the file (tests; the destructor).
    void waitForWritten();

private:
    std::optional<QVariant> read(const QString &key);
    void write(const QString &key, const QVariant &value);
    void changed();
    void startWrite();
    void written();

    QString _path;
    Writer _writer;
    QMap<QString, QVariant> _values;
    std::future<QString> _inFlight;     // the write under way; its error text, empty when it went well
    bool _dirty = false;                // changed since the write under way began
    std::unique_ptr<QObject> _receiver; // takes the news of a finished write on the UI thread
};
