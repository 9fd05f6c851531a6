#include "LazyPrinting.h"

#include "services/OwnLibraries.h"

const QString LazyPrinting::missing = QStringLiteral("인쇄하지 못했어요: 인쇄 기능을 찾을 수 없어요");

LazyPrinting::LazyPrinting(QStringList folders) : _folders(std::move(folders)) {}

Printing *LazyPrinting::_loaded() {
    if (!_tried) {
        _tried = true;
        _real = ownLibraries::made<Printing>(QStringLiteral("AppPrint"), "tolvaneNewPrinting", _folders);
    }
    return _real.get();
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
