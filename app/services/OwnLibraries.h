#pragma once
// The program's own libraries that it loads when it first needs them, not at every start: printing
// (AppPrint) and the system keychain (AppKeychain). Each has one entry, a C function that makes its
// object. They are looked for in the program's folder (the build tree), then in the installed
// layout's folder of the program's libraries.

#include "CoreExport.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace ownLibraries {

// The folders looked in, in order, when a caller names none.
CORE_EXPORT QStringList folders();

// The entry `entry` of library `name` (without "lib" and the suffix, at the program's version), from
// the first of `folders` that has it (all of `folders()` when empty); null when none has it. The
// library stays loaded for the rest of the run.
CORE_EXPORT QFunctionPointer entry(const QString &name, const char *entry, const QStringList &folders = {});

// What the entry `entry` of library `name` makes (an entry `T *()` whose object the caller owns), or
// null when the library is not found.
template <class T> std::unique_ptr<T> made(const QString &name, const char *entry, const QStringList &folders = {}) {
    using Make = T *(*)();
    auto make = reinterpret_cast<Make>(ownLibraries::entry(name, entry, folders));
    return std::unique_ptr<T>(make ? make() : nullptr);
}

// The object that the entry `entry` of library `name` makes, made when it is first asked for. The
// library is looked for once: one that is not found stays missing for the run.
template <class T> class OnFirstUse {
public:
    OnFirstUse(QString name, const char *entry, QStringList folders)
        : _name(std::move(name)), _entry(entry), _folders(std::move(folders)) {}

    // The object, or null when the library is missing.
    T *get() {
        if (!_tried) {
            _tried = true;
            _object = made<T>(_name, _entry, _folders);
        }
        return _object.get();
    }
    bool loaded() const { return _object != nullptr; }

private:
    QString _name;
    const char *_entry;
    QStringList _folders;
    std::unique_ptr<T> _object;
    bool _tried = false;
};

} // namespace ownLibraries
