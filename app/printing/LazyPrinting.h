#pragma once
// Printing that loads the printing library (AppPrint: QtPrinting on Qt Print Support) when it is
// first used, from the folder of the program's own libraries. A start never prints, and the library
// with its dependencies cost a start their loading and relocation before the first frame. When the
// library cannot be loaded, a print fails with a reason the owner can read and there are no printers.

#include "AppExport.h"
#include "services/OwnLibraries.h"
#include "services/PrintQueue.h"

#include <QStringList>

class APP_EXPORT LazyPrinting final : public Printing {
public:
    // `folders`: where to look for the library, in order (empty: the program's folder, then the
    // installed layout's ../lib/tolvane).
    explicit LazyPrinting(QStringList folders = {});
    void print(Job job, std::function<void(QString)> done) override;
    void printers(std::function<void(QStringList)> done) override;

    static const QString missing; // the reason a print fails without the library

private:
    ownLibraries::OnFirstUse<Printing> _real;
};
