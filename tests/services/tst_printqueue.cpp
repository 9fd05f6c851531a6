// The print queue with a printing service of the test's own that records jobs and answers them when
// told: with the switch on every announced order is printed exactly once, as soon as a read of the
// order list holds it, whatever happens meanwhile (a restart, two reads at once, a list read again
// while a job runs, the program closed in the middle); a refused job is tried once more, then
// reported; the owner's button prints again, marked as such; the settings are kept.

#include "Await.h"
#include "FakePlatform.h"
#include "FakePrinting.h"
#include "RadaApiProbe.h"

#include "services/PrintQueue.h"
#include "services/RadaApi.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PrintSettings)

namespace {

RadaOrder order(qint64 id, OrderStatus status = OrderStatus::newOrder) {
    RadaOrder o;
    o.id = id;
    o.status = status;
    o.total = 1000;
    return o;
}

QList<RadaOrder> list(const QList<qint64> &ids) {
    QList<RadaOrder> out;
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) // newest first, as the server sends them
        out << order(*it);
    return out;
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    std::shared_ptr<FakePrinting> printing;
    std::unique_ptr<PrintQueue> queue;

    // A new run of the program: a new queue reading the same preferences.
    PrintQueue &restart(PrintQueue::Periods periods = {50ms}) {
        queue = std::make_unique<PrintQueue>(periods);
        queue->setPrinting(printing);
        return *queue;
    }
    void switchOn() { queue->setSettings({u"영수증 프린터"_s, Paper::roll58, true}); }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        printing = std::make_shared<FakePrinting>();
        RadaApiProbe::setMartName(u"한울 마트"_s);
        restart();
    }

    void cleanup() {
        queue.reset();
        RadaApiProbe::setMartName({});
    }

    void settingsAreKept() {
        QCOMPARE(queue->settings(), PrintSettings{});
        QSignalSpy changed(queue.get(), &PrintQueue::settingsChanged);
        queue->setSettings({u"영수증 프린터"_s, Paper::a4, true});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(fakes.preferences->values.value(u"print.printer"_s).toString(), u"영수증 프린터"_s);
        QCOMPARE(fakes.preferences->values.value(u"print.paper"_s).toString(), u"a4"_s);
        QCOMPARE(fakes.preferences->values.value(u"print.auto"_s).toBool(), true);
        restart();
        QCOMPARE(queue->settings(), (PrintSettings{u"영수증 프린터"_s, Paper::a4, true}));
        QCOMPARE(await::run(queue->printers()), QStringList{u"영수증 프린터"_s});
    }

    // An announced order prints once the list holds it; a list read again while its job runs, or
    // again after it was taken, prints nothing more; orders never announced are not printed.
    void announcedOrdersPrintOnce() {
        switchOn();
        queue->announced({11, 12});
        QVERIFY(printing->jobs.isEmpty()); // not in any list yet
        queue->listed(list({9, 10, 11}));
        QCOMPARE(printing->ids(), QList<qint64>{11});
        queue->listed(list({9, 10, 11, 12})); // while 11 runs
        QCOMPARE(printing->ids(), (QList<qint64>{11, 12}));
        QCOMPARE(printing->jobs.first().job.printer, u"영수증 프린터"_s);
        QCOMPARE(printing->jobs.first().job.paper, Paper::roll58);
        QCOMPARE(printing->jobs.first().job.mart, u"한울 마트"_s);
        QVERIFY(!printing->jobs.first().job.again);
        printing->jobs[0].done({});
        printing->jobs[1].done({});
        queue->listed(list({9, 10, 11, 12}));
        queue->announced({12}); // two polls announcing the same order
        queue->listed(list({9, 10, 11, 12}));
        QCOMPARE(printing->jobs.size(), 2);
        QCOMPARE(queue->running(), 0);
    }

    // The program closed while a job was drawn (not handed over) and while another waited for the
    // list: both print at the next start, once; a printed one does not.
    void restartPrintsWhatWasNotTaken() {
        switchOn();
        queue->announced({21, 22, 23});
        queue->listed(list({21, 22}));
        printing->jobs[0].done({}); // 21 taken; 22 under way when the program ends
        restart();
        queue->listed(list({21, 22, 23}));
        QCOMPARE(printing->ids(), (QList<qint64>{21, 22, 22, 23}));
    }

    // Refused: tried once more after a while; refused again: reported, and not tried again.
    void refusedJobIsTriedAgainThenReported() {
        restart({80ms});
        switchOn();
        QSignalSpy failed(queue.get(), &PrintQueue::failed);
        printing->answer = u"인쇄하지 못했어요: 종이가 없어요"_s;
        queue->announced({31});
        queue->listed(list({31}));
        QTRY_COMPARE(printing->jobs.size(), 2);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), u"O-00000031 · 인쇄하지 못했어요: 종이가 없어요"_s);
        queue->listed(list({31}));
        QTest::qWait(200);
        QCOMPARE(printing->jobs.size(), 2);
        QCOMPARE(queue->running(), 0);

        // Refused once, taken the second time: printed, nothing reported.
        printing->answer.reset();
        queue->announced({32});
        queue->listed(list({31, 32}));
        printing->jobs.last().done(u"인쇄하지 못했어요: 바빠요"_s);
        QTRY_COMPARE(printing->jobs.size(), 4);
        printing->jobs.last().done({});
        QCOMPARE(failed.size(), 1);
        queue->listed(list({31, 32}));
        QCOMPARE(printing->jobs.size(), 4);
    }

    // Switched off, or without a printer chosen: nothing prints by itself.
    void switchedOffPrintsNothing_data() {
        QTest::addColumn<PrintSettings>("settings");
        QTest::newRow("switch off") << PrintSettings{u"영수증 프린터"_s, Paper::roll80, false};
        QTest::newRow("인쇄 안 함") << PrintSettings{QString(), Paper::roll80, true};
    }
    void switchedOffPrintsNothing() {
        QFETCH(PrintSettings, settings);
        queue->setSettings(settings);
        queue->announced({41});
        queue->listed(list({41}));
        QVERIFY(printing->jobs.isEmpty());
    }

    // Orders found waiting at a start come with the records of the read that found them: printed
    // from that read at once, not from a later one (none may come unless the owner acts).
    void waitingOrdersPrintFromTheReadThatFoundThem() {
        switchOn();
        queue->listed(list({61, 62})); // that read told the list first
        QVERIFY(printing->jobs.isEmpty());
        queue->announced({61, 62}, list({61, 62}));
        QCOMPARE(printing->ids(), (QList<qint64>{61, 62}));
        printing->jobs[0].done({});
        printing->jobs[1].done({});
        queue->listed(list({61, 62}));
        QCOMPARE(printing->jobs.size(), 2);
    }

    // Nothing announced while the switch was off prints when it is turned on, and a slip still
    // waiting an hour after its order was announced (the program closed for the night) is not
    // printed any more; one waiting since a few minutes ago still is.
    void oldOrOffSlipsNeverPrintLater() {
        switchOn();
        queue->announced({71});
        queue->setSettings({u"영수증 프린터"_s, Paper::roll58, false}); // off before the list read
        queue->announced({72});
        switchOn();
        queue->listed(list({71, 72}));
        QVERIFY(printing->jobs.isEmpty());

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        fakes.preferences->values[u"print.pending"_s] = u"81@%1,82@%2 한울 마트\n"_s.arg(now - 2 * 3600).arg(now - 300);
        restart();
        queue->listed(list({81, 82}));
        QCOMPARE(printing->ids(), QList<qint64>{82});
    }

    // The program ends while a slip is with the printing service: it waits a little for the answer
    // and records it, so the next start does not print it again.
    void anEndingProgramWaitsForTheSlipsHandedOver() {
        switchOn();
        queue->announced({91});
        queue->listed(list({91}));
        QCOMPARE(printing->jobs.size(), 1);
        QTimer::singleShot(150, [this] { printing->jobs[0].done({}); });
        QElapsedTimer waited;
        waited.start();
        queue->finish(3s);
        QVERIFY(waited.elapsed() < 2000);
        restart();
        queue->listed(list({91}));
        QCOMPARE(printing->jobs.size(), 1);

        // A printing service that never answers holds the end for the limit only.
        queue->announced({92});
        queue->listed(list({91, 92}));
        waited.restart();
        queue->finish(200ms);
        QVERIFY(waited.elapsed() < 1500);
    }

    // The owner's button prints at once, again as often as pressed, marked once printed; an order
    // printed by hand does not print by itself afterwards.
    void buttonPrintsAgain() {
        switchOn();
        printing->answer = QString();
        QCOMPARE(await::run(queue->printNow(order(51))), QString());
        QCOMPARE(await::run(queue->printNow(order(51))), QString());
        QCOMPARE(printing->jobs.size(), 2);
        QVERIFY(!printing->jobs[0].job.again);
        QVERIFY(printing->jobs[1].job.again);
        queue->announced({51});
        queue->listed(list({51}));
        QCOMPARE(printing->jobs.size(), 2);

        printing->answer = PrintQueue::noPrinter;
        QCOMPARE(await::run(queue->printNow(order(52))), PrintQueue::noPrinter);
        queue->setSettings({QString(), Paper::roll80, false});
        QCOMPARE(await::run(queue->printNow(order(52))), u"설정에서 프린터를 골라 주세요"_s);
        queue->setPrinting(nullptr);
        QCOMPARE(await::run(queue->printNow(order(52))), u"프린터가 없어요"_s);
        QCOMPARE(await::run(queue->testPrint()), u"프린터가 없어요"_s);
    }
};

QTEST_GUILESS_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
