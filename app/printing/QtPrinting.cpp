/*
 * Jobs and printer lists take the same road: the work runs on a detached thread and its result is
 * queued to the application object's thread, where `done` receives it. A print stops at the first
 * failure, in the order printer, painting, printer state, and an empty text means success.
 */
#include "QtPrinting.h"

#include "printing/Slip.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPrinter>
#include <QPrinterInfo>

#include <thread>

namespace {

// Runs `work` on a thread of its own and hands its result to `done` on the UI thread. The thread is
// not waited for: a printing service that never answers keeps only its own thread.
template <class T> void away(std::function<T()> work, std::function<void(T)> done) {
    std::thread([work = std::move(work), done = std::move(done)] {
        T result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    }).detach();
}

} // namespace

void QtPrinting::print(Job job, std::function<void(QString)> done) {
    // Copied before the thread starts, so the worker never touches this object, which may change
    // or be deleted while the job runs.
    const QString pdf = pdfFile;
    away<QString>(
        [job = std::move(job), pdf]() -> QString {
            QPrinter printer(QPrinter::HighResolution);
            if (pdf.isEmpty()) {
                if (!QPrinterInfo::availablePrinterNames().contains(job.printer))
                    return PrintQueue::noPrinter;
                printer.setPrinterName(job.printer);
                if (!printer.isValid())
                    return PrintQueue::noPrinter;
            } else {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            }
            // Puts the painter's origin at the paper's corner, since the slip works out its own
            // margins.
            printer.setFullPage(true);
            printer.setDocName(QStringLiteral("주문 %1").arg(job.order.no()));
            const QString why = Slip(job).printOn(printer);
            if (!why.isEmpty())
                return QStringLiteral("인쇄하지 못했어요: ") + why;
            // Painting can end without a failure while the printer has gone into an error or was
            // aborted, so its state is asked separately.
            if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
                return QStringLiteral("인쇄하지 못했어요: 프린터가 받지 않았어요");
            return {};
        },
        std::move(done));
}

void QtPrinting::printers(std::function<void(QStringList)> done) {
    away<QStringList>([] { return QPrinterInfo::availablePrinterNames(); }, std::move(done));
}

Printing *tolvaneNewPrinting() { return new QtPrinting; }
