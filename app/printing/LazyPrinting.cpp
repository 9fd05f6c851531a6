/*
 * Passes each call to the library's object when `_real.get()` yields one; otherwise answers `done`
 * before returning, with the failure text for a print or an empty list for the printers.
 */
#include "LazyPrinting.h"

const QString LazyPrinting::missing = QStringLiteral("인쇄하지 못했어요: 인쇄 기능을 찾을 수 없어요");

LazyPrinting::LazyPrinting(QStringList folders)
    : _real(QStringLiteral("AppPrint"), "tolvaneNewPrinting", std::move(folders)) {}

void LazyPrinting::print(Job job, std::function<void(QString)> done) {
    if (Printing *real = _real.get())
        real->print(std::move(job), std::move(done));
    else
        done(missing);
}

void LazyPrinting::printers(std::function<void(QStringList)> done) {
    if (Printing *real = _real.get())
        real->printers(std::move(done));
    else
        done({});
}
