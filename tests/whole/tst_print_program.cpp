// Order slips in the real program against a real printing service: a CUPS of the test's own whose
// queue prints to PDF files (cups-pdf), the program set to print by itself on 80 mm paper. A new
// order placed at the demo service comes out as one slip; a restart prints nothing again.

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "PrintServer.h"
#include "ProgramRig.h"

using namespace Qt::StringLiterals;

class PrintProgram : public QObject {
    Q_OBJECT

    ProgramRig _rig;
    PrintServer _cups;
    QTemporaryDir _home;

    void startProgram() {
        const qint64 before = _rig.polls();
        QVERIFY2(_rig.startProgram(_home.path()), qPrintable(_rig.failure));
        QTRY_VERIFY_WITH_TIMEOUT(_rig.polls() > before, 15000);
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!_rig.startDesktop(&why) || !_cups.start(&why))
            QSKIP(qPrintable(why));
        _rig.extraEnvironment.insert(u"CUPS_SERVER"_s, _cups.socket());
    }

    void cleanup() {
        if (QTest::currentTestFailed())
            _rig.tellWhy(_home.path());
        _rig.stopProgram();
    }

    void aNewOrderComesOutOnce() {
        QVERIFY(_rig.storeSession(_home.path()));
        {
            QSettings ini(ProgramRig::preferencesFile(_home.path()), QSettings::IniFormat);
            ini.setValue(u"print.printer"_s, _cups.queue);
            ini.setValue(u"print.paper"_s, u"80"_s);
            ini.setValue(u"print.auto"_s, true);
        }
        startProgram();
        QTest::qWait(2000);
        QCOMPARE(_cups.printed(), QStringList()); // nothing old is printed
        QCOMPARE(_rig.placeOrders(1), qsizetype(1));
        QTRY_COMPARE_WITH_TIMEOUT(_rig.summaries(), QStringList{u"새 주문 1건"_s}, 12000);
        QTRY_COMPARE_WITH_TIMEOUT(_cups.printed().size(), 1, 30000);
        QTest::qWait(5000);
        QCOMPARE(_cups.printed().size(), 1);
        const QString pdf = QDir(_cups.out()).filePath(_cups.printed().first());
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished(10000));
        const QString pages = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(pages.contains(QRegularExpression(u"Pages:\\s+1\\b"_s)), qPrintable(pages));

        // A restart: the slip stays printed once.
        xwin::askToClose(_rig.x.x, _rig.window);
        QVERIFY(_rig.program.waitForFinished(10000));
        startProgram();
        QTest::qWait(5000);
        QCOMPARE(_cups.printed().size(), 1);
    }
};

QTEST_GUILESS_MAIN(PrintProgram)
#include "tst_print_program.moc"
