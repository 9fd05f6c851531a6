// The program's watch over its sound helper, with a stand-in helper that answers, hangs, crashes,
// fails or talks nonsense: requests are sent without waiting, a hung or dead helper is noticed within
// the limit, killed and logged, the next request starts a new one (at once after one failure, after
// a back-off that grows after more in a row), and the UI thread keeps running all the while. The one
// helper rings and speaks: a sentence that fails or hangs does not cost the ring under way.

#include "platform/SoundHelper.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace std::chrono_literals;
using soundwire::Kind;
using soundwire::Message;
using namespace Qt::StringLiterals;

namespace {

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && QByteArray(context.category) == "tolvane.sound")
        warnings << text;
    previousHandler(type, context, text);
}

Message say(SoundHelper &h) {
    Message m;
    m.kind = Kind::say;
    m.id = h.nextId();
    m.text = "새 주문이 들어왔습니다.";
    m.language = "ko-KR";
    return m;
}

Message ring(SoundHelper &h) {
    Message m;
    m.kind = Kind::play;
    m.id = h.nextId();
    m.text = "sounds/new_order.wav";
    return m;
}

bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

const SoundHelper::Limits quick{300ms, 1000ms, 200ms, 800ms}; // a ring of the stand-in lasts 400 ms

} // namespace

class SoundHelperTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SoundHelper> make(const QString &mode, const QString &program = QStringLiteral(STAND_IN)) {
        return std::make_unique<SoundHelper>(program, QStringList{mode}, quick);
    }

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(keepWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { warnings.clear(); }

    // A helper whose libraries print on its standard output (mode "noisy") is heard all the same:
    // the wire has a descriptor of its own.
    void answersComeBackAndOneHelperServes_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("quiet") << QStringLiteral("answer");
        QTest::newRow("libraries printing on standard output") << QStringLiteral("noisy");
    }
    void answersComeBackAndOneHelperServes() {
        QFETCH(QString, mode);
        auto h = make(mode);
        QSignalSpy answers(h.get(), &SoundHelper::answered);
        QList<quint32> ids;
        QList<bool> heard;
        for (int i = 0; i < 3; ++i) {
            const Message m = say(*h);
            ids << m.id;
            QVERIFY(h->send(m, [&heard](bool ok) { heard << ok; }));
        }
        QTRY_COMPARE(answers.size(), 3);
        QCOMPARE(heard, (QList<bool>{true, true, true}));
        for (int i = 0; i < 3; ++i) {
            const auto a = answers.at(i).at(0).value<Message>();
            QCOMPARE(a.kind, Kind::ended);
            QCOMPARE(a.id, ids.at(i));
        }
        QCOMPARE(h->starts(), 1);
        QCOMPARE(h->waiting(), 0);
        QVERIFY(warnings.isEmpty());
    }

    // A helper blocked for good: the request is given up within the limit, the helper is killed,
    // and the event loop ran the whole time.
    void hungHelperIsKilledAndReplaced() {
        auto h = make(QStringLiteral("hang"));
        QElapsedTimer clock;
        clock.start();
        QList<bool> heard;
        QVERIFY(h->send(say(*h), [&heard](bool ok) { heard << ok; }));
        QVERIFY2(clock.elapsed() < 200, "sending must not wait for the helper (its limit is 300 ms)");
        QTRY_VERIFY(h->processId() > 0);
        const qint64 first = h->processId();

        int ticks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] { ++ticks; });
        beat.start(10);
        QTRY_COMPARE_WITH_TIMEOUT(h->waiting(), 0, 2000);
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks))); // a blocked loop would tick once at most
        QCOMPARE(h->processId(), 0);
        QCOMPARE(heard, QList<bool>{false}); // not heard: its waiter learns it with the limit
        QTRY_VERIFY(!alive(first));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("did not finish a request in time")),
                 qPrintable(warnings.first()));

        // The next sentence goes to a new helper at once.
        QVERIFY(h->send(say(*h)));
        QCOMPARE(h->starts(), 2);
        QTRY_VERIFY(h->processId() > 0 && h->processId() != first);
    }

    void crashingHelperIsRestartedWithBackOff() {
        auto h = make(QStringLiteral("crash"));
        QVERIFY(h->send(say(*h)));
        QTRY_COMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("crashed")), qPrintable(warnings.first()));
        QCOMPARE(h->waiting(), 0);

        // One failure: started again at the next use. Two in a row: the next start waits.
        QVERIFY(h->send(say(*h)));
        QCOMPARE(h->starts(), 2);
        QTRY_COMPARE(warnings.size(), 2);
        QElapsedTimer since;
        since.start();
        QVERIFY(!h->send(say(*h)));
        QCOMPARE(h->starts(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(h->send(say(*h)), 2000);
        QVERIFY2(since.elapsed() >= 150, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(h->starts(), 3);
    }

    void failuresAndBrokenHelpersAreRecycled_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("logged");
        QTest::newRow("answered with a failure") << QStringLiteral(STAND_IN) << "fail"
                                                 << "stand-in failure";
        QTest::newRow("bytes that are no message") << QStringLiteral(STAND_IN) << "garbage"
                                                   << "too large";
        QTest::newRow("no such program") << QStringLiteral(STAND_IN "-missing") << "answer"
                                         << "could not be started";
    }
    void failuresAndBrokenHelpersAreRecycled() {
        QFETCH(QString, program);
        QFETCH(QString, mode);
        QFETCH(QString, logged);
        auto h = make(mode, program);
        QList<bool> heard;
        h->send(say(*h), [&heard](bool ok) { heard << ok; });
        QTRY_COMPARE(warnings.size(), 1);
        QTRY_COMPARE(heard, QList<bool>{false});
        QVERIFY2(warnings.first().contains(logged), qPrintable(warnings.first()));
        QCOMPARE(h->processId(), 0);
        QCOMPARE(h->waiting(), 0);
        // Started afresh at the next use.
        QVERIFY(h->send(say(*h)));
        QCOMPARE(h->starts(), 2);
    }

    // An answer that ended well forgets the failures: the next failure restarts at once again.
    void anAnswerEndsTheBackOff() {
        auto h = make(QStringLiteral("answer"));
        QSignalSpy answers(h.get(), &SoundHelper::answered);
        QVERIFY(h->send(say(*h)));
        QTRY_COMPARE(answers.size(), 1);
        ::kill(pid_t(h->processId()), SIGKILL);
        QTRY_COMPARE(warnings.size(), 1);
        QVERIFY(h->send(say(*h)));
        QTRY_COMPARE(answers.size(), 2);
        ::kill(pid_t(h->processId()), SIGKILL);
        QTRY_COMPARE(warnings.size(), 2);
        QVERIFY(h->send(say(*h))); // no back-off: the failures were not in a row
        QCOMPARE(h->starts(), 3);
    }

    // A ring under way (400 ms) when the sentence beside it fails at once or hangs past its limit: the
    // sentence is given up, the ring still plays out and is heard, and only then is the helper
    // replaced; the next request goes to a new one.
    void aSentenceThatFailsSparesTheRingUnderWay_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("logged");
        QTest::newRow("sentence failed") << QStringLiteral("split") << "failed: stand-in failure";
        QTest::newRow("sentence hung") << QStringLiteral("mute") << "did not finish a request in time";
    }
    void aSentenceThatFailsSparesTheRingUnderWay() {
        QFETCH(QString, mode);
        QFETCH(QString, logged);
        auto h = make(mode);
        QList<QString> heard;
        QVERIFY(h->send(ring(*h), [&heard](bool ok) { heard << (ok ? u"ring heard"_s : u"ring lost"_s); }));
        QVERIFY(h->send(say(*h), [&heard](bool ok) { heard << (ok ? u"sentence heard"_s : u"sentence lost"_s); }));
        QTRY_VERIFY(h->processId() > 0);
        const qint64 first = h->processId();
        QTRY_COMPARE(heard, QList<QString>{u"sentence lost"_s});
        QCOMPARE(h->processId(), first); // kept for the ring under way
        QVERIFY(warnings.isEmpty());
        QTRY_COMPARE(heard, (QList<QString>{u"sentence lost"_s, u"ring heard"_s}));
        QCOMPARE(h->processId(), 0);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(logged), qPrintable(warnings.first()));
        QTRY_VERIFY(!alive(first));
        QVERIFY(h->send(ring(*h)));
        QCOMPARE(h->starts(), 2);
    }
};

QTEST_GUILESS_MAIN(SoundHelperTest)
#include "tst_soundhelper.moc"
