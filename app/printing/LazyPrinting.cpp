#include "LazyPrinting.h"

#include "services/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

const QString LazyPrinting::missing = QStringLiteral("인쇄하지 못했어요: 인쇄 기능을 찾을 수 없어요");

LazyPrinting::LazyPrinting(QStringList folders) : _folders(std::move(folders)) {
    if (_folders.isEmpty()) {
        const QString bin = QCoreApplication::applicationDirPath();
        _folders = {bin, QDir(bin).filePath(QStringLiteral(TOLVANE_LIBS_FROM_BIN))};
    }
}

Printing *LazyPrinting::_loaded() {
    if (_tried)
        return _real.get();
    _tried = true;
    for (const QString &folder : std::as_const(_folders)) {
        QLibrary library(QDir(folder).filePath(QStringLiteral("AppPrint")), TOLVANE_LIB_SOVERSION);
        if (!library.load())
            continue;
        using Make = Printing *(*)();
        if (auto make = reinterpret_cast<Make>(library.resolve("tolvaneNewPrinting"))) {
            _real.reset(make()); // the library stays loaded for the rest of the run
            return _real.get();
        }
    }
    qCWarning(lcApp()) << "the printing library was not found in" << _folders;
    return nullptr;
}

void LazyPrinting::print(Job job, std::function<void(QString)> done) {
    if (Printing *real = _loaded())
        real->print(std::move(job), std::move(done));
    else
        done(missing);
}

void LazyPrinting::printers(std::function<void(QStringList)> done) {
    if (Printing *real = _loaded())
        real->printers(std::move(done));
    else
        done({});
}
