#pragma once
// Printing through the system's printing service with Qt Print Support: the slip is drawn on a
// QPrinter and handed to the printer named in the job, on a thread of its own for every job, so that
// a printer that hangs (a printing service that does not answer, a printer out of paper) never holds
// up the UI thread. A job counts as taken when the printer accepted the whole painting; the answer
// comes back on the UI thread. The printers are listed on a worker thread too (QPrinterInfo).

// It lives in a library of its own (AppPrint), which the program loads only when it first prints or
// lists the printers (LazyPrinting): Qt Print Support is not on the path to the first frame.

#include "services/PrintQueue.h"

#include <QtCore/qglobal.h>

#if defined(APP_PRINT_LIBRARY)
#define APP_PRINT_EXPORT Q_DECL_EXPORT
#else
#define APP_PRINT_EXPORT Q_DECL_IMPORT
#endif

class APP_PRINT_EXPORT QtPrinting final : public Printing {
public:
    void print(Job job, std::function<void(QString)> done) override;
    void printers(std::function<void(QStringList)> done) override;

    // For tests: the slip goes to this PDF file instead of a printer (the printer's name unused).
    QString pdfFile;
};

// The library's entry for LazyPrinting: a new QtPrinting, owned by the caller.
extern "C" APP_PRINT_EXPORT Printing *tolvaneNewPrinting();
