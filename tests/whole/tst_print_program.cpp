// Order slips in the real program against a real printing service: a CUPS of the test's own whose
// queue prints to PDF files (cups-pdf), the program set to print by itself on 80 mm paper. A new
// order placed at the demo service comes out as one slip; a restart prints nothing again. Orders
// that waited while the program was closed come out at the start, one slip each, without anything
// else happening; orders placed while the service had signed the owner out ring once as waiting
// after the sign-in and print once.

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
    void printBySelf() {
        QSettings ini(ProgramRig::preferencesFile(_home.path()), QSettings::IniFormat);
        ini.setValue(u"print.printer"_s, _cups.queue);
        ini.setValue(u"print.paper"_s, u"80"_s);
        ini.setValue(u"print.auto"_s, true);
    }
    void closeProgram() {
        xwin::askToClose(_rig.x.x, _rig.window);
        QVERIFY(_rig.program.waitForFinished(10000));
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!_rig.startDesktop(&why) || !_cups.start(&why))
            QSKIP(qPrintable(why));
        _rig.extraEnvironment.insert(u"CUPS_SERVER"_s, _cups.socket());
    }

    void init() { _rig.notes->received.clear(); }

    void cleanup() {
        if (QTest::currentTestFailed())
            _rig.tellWhy(_home.path());
        _rig.stopProgram();
    }

    void aNewOrderComesOutOnce() {
        QVERIFY(_rig.storeSession(_home.path()));
        printBySelf();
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
        closeProgram();
        startProgram();
        QTest::qWait(5000);
        QCOMPARE(_cups.printed().size(), 1);
        closeProgram();
    }

    // Two orders placed while the program was closed: announced at the start as waiting, and
    // printed from the read that found them, one slip each, with nothing else happening.
    void ordersWaitingAtTheStartComeOut() {
        const qsizetype before = _cups.printed().size();
        QCOMPARE(_rig.placeOrders(2), qsizetype(2));
        startProgram();
        QTRY_COMPARE_WITH_TIMEOUT(_rig.summaries(), QStringList{u"접수하지 않은 주문 2건"_s}, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(_cups.printed().size(), before + 2, 30000);
        QTest::qWait(6000);
        QCOMPARE(_cups.printed().size(), before + 2);
        QCOMPARE(_rig.summaries().size(), 1);
        closeProgram();
    }

    // The service signs the owner out; two orders are placed meanwhile; the owner signs in again:
    // one "접수하지 않은 주문 2건", no "새 주문", and one slip each.
    void ordersPlacedWhileSignedOutRingOnceAndPrintOnce() {
        startProgram();
        const qsizetype before = _cups.printed().size();
        _rig.call("POST", u"/admin/sessions/revoke"_s);
        QTRY_VERIFY_WITH_TIMEOUT(_rig.summaries().contains(u"다시 로그인해 주세요"_s), 15000);
        QCOMPARE(_rig.placeOrders(2), qsizetype(2));
        QTest::qWait(1000);
        QVERIFY(_rig.signIn());
        QTRY_VERIFY_WITH_TIMEOUT(_rig.summaries().contains(u"접수하지 않은 주문 2건"_s), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(_cups.printed().size(), before + 2, 30000);
        QTest::qWait(8000);
        QCOMPARE(_rig.summaries(), (QStringList{u"다시 로그인해 주세요"_s, u"접수하지 않은 주문 2건"_s}));
        QCOMPARE(_cups.printed().size(), before + 2);
    }
};

QTEST_GUILESS_MAIN(PrintProgram)
#include "tst_print_program.moc"
