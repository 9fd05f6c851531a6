// Printing loaded on first use: the printing library found in the folder given (this test links
// only the UI library, so the load is real), and the failure told when no folder holds it.

#include "printing/LazyPrinting.h"

#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A job for a printer no system has.
Printing::Job jobFor(const QString &printer) {
    Printing::Job job;
    job.printer = printer;
    return job;
}
} // namespace

class TestLazyPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheLibraryOnFirstUse() {
        QStringList answers;
        LazyPrinting printing({QStringLiteral(APP_PRINT_DIR)});
        printing.print(jobFor(QStringLiteral("no such printer 7")), [&](const QString &why) { answers << why; });
        // The library's printing answered (on the UI thread): the printer is unknown to the system.
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QCOMPARE(answers.first(), PrintQueue::noPrinter);
        bool listed = false;
        printing.printers([&](const QStringList &) { listed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(listed, 10000);
    }

    void withoutTheLibraryAPrintFailsAndThereAreNoPrinters() {
        QTemporaryDir empty;
        LazyPrinting printing({empty.path()});
        QString why;
        printing.print(jobFor(QStringLiteral("Office")), [&](const QString &w) { why = w; });
        QCOMPARE(why, LazyPrinting::missing);
        QStringList found{QStringLiteral("not answered")};
        printing.printers([&](const QStringList &names) { found = names; });
        QVERIFY(found.isEmpty());
    }
};

QTEST_MAIN(TestLazyPrinting)
#include "tst_lazyprinting.moc"
