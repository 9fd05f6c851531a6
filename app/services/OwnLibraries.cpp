/*
 * Looks for a library's entry folder by folder; a library that does not load, or lacks the entry,
 * sends the search on to the next folder.
 */
#include "OwnLibraries.h"

#include "services/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace ownLibraries {

QStringList folders() {
    const QString bin = QCoreApplication::applicationDirPath();
    return {bin, QDir(bin).filePath(QStringLiteral(TOLVANE_LIBS_FROM_BIN))};
}

QFunctionPointer entry(const QString &name, const char *entry, const QStringList &folders) {
    const QStringList where = folders.isEmpty() ? ownLibraries::folders() : folders;
    for (const QString &folder : where) {
        // Destroying a `QLibrary` does not unload the library, so the returned pointer outlives
        // this local.
        QLibrary library(QDir(folder).filePath(name), TOLVANE_LIB_SOVERSION);
        if (!library.load())
            continue;
        if (QFunctionPointer found = library.resolve(entry))
            return found;
    }
    qCWarning(lcApp()) << "the library" << name << "was not found in" << where;
    return nullptr;
}

} // namespace ownLibraries
