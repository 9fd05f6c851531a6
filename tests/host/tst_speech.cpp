// Speech through the sound helper, for real: `tolvane-sound` with speech-dispatcher (espeak-ng's
// Korean voice) started on demand in a private runtime folder, playing into a private sound server.
// A Korean sentence is spoken and answered; an unknown language is refused at once; a language
// without a voice fails in the helper, which is then replaced; the rate's and the language's scales;
// no speech-dispatcher to be had fails at once; a speech-dispatcher that ends under a running program
// costs the sentence under way and nothing more; and one that hangs costs one sentence while the
// new-order sound, in the same helper, goes on ringing.

#include "platform/HelperAudio.h"
#include "platform/HelperSpeech.h"
#include "sound/Parts.h"

#include "Leftovers.h"
#include "SoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using platform::ServiceFailure;
using soundwire::Kind;
using soundwire::Message;
using namespace std::chrono_literals;

class SpeechTest : public QObject {
    Q_OBJECT

    SoundServer _server;
    QString _noServer;
    QTemporaryDir _runtime;
    std::shared_ptr<SoundHelper> _helper;
    std::unique_ptr<HelperSpeech> _speech;

    // The speech-dispatcher that the helper started (through its client library), or 0.
    qint64 dispatcher() const {
        QFile pid(_runtime.filePath(QStringLiteral("speech-dispatcher/pid/speech-dispatcher.pid")));
        const qint64 id = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
        return id > 1 && QFile::exists(QStringLiteral("/proc/%1").arg(id)) ? id : 0;
    }

    void useHelper(SoundHelper::Limits limits) {
        _helper = std::make_shared<SoundHelper>(SoundHelper::besideProgram(), QStringList{}, limits);
        _speech = std::make_unique<HelperSpeech>(_helper);
        _speech->setLanguage(QStringLiteral("ko-KR")); // starts the helper
    }

    // Speaks `text` and gives the helper's answer (or a failure made up here after `limit`).
    Message spoken(const QString &text, std::chrono::milliseconds limit = 60s) {
        QSignalSpy answers(_helper.get(), &SoundHelper::answered);
        _speech->speak(text);
        if (!answers.wait(int(limit.count())))
            return Message{Kind::failed, 0, "no answer"};
        return answers.first().first().value<Message>();
    }

    // Speaks until spoken, through the back-off after failures.
    bool spokenAgain(const QString &text) {
        for (int i = 0; i < 5; ++i) {
            try {
                if (spoken(text, 30s).kind == Kind::ended)
                    return true;
            } catch (const ServiceFailure &) {
                QTest::qWait(1100);
            }
        }
        return false;
    }

    static bool haveDispatcher() {
        return !QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty();
    }

private Q_SLOTS:
    void initTestCase() {
        // A speech-dispatcher of our own, started on demand by its client library in this private
        // runtime folder, playing into the private sound server.
        QVERIFY(_runtime.isValid());
        QFile::setPermissions(_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", _runtime.path().toUtf8());
        if (!_server.start(&_noServer))
            qInfo("no private sound server (%s)", qPrintable(_noServer));
        if (!QFile::exists(SoundHelper::besideProgram()))
            QFAIL("the sound helper is not built beside the tests");
        useHelper(SoundHelper::Limits{60s, 8s, 100ms, 1000ms});
    }

    void cleanupTestCase() {
        _speech.reset();
        _helper.reset(); // its helper says goodbye to speech-dispatcher first
        // End the speech-dispatchers (and their modules) that this test started: they fork into the
        // background and outlive it.
        leftovers::end(_runtime.path());
    }

    void speaksAKoreanSentence() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        QTRY_VERIFY(_helper->processId() > 0);
        _speech->setRate(0.45);
        _speech->setVolume(0.7);
        QElapsedTimer clock;
        clock.start();
        const Message a = spoken(QStringLiteral("새 주문이 들어왔습니다."));
        QVERIFY2(a.kind == Kind::ended, a.text.c_str());
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed()))); // really spoken
        QCOMPARE(_helper->starts(), 1);
        QVERIFY(dispatcher() > 0);
    }

    void refusesUnknownLanguagesAtOnce_data() {
        QTest::addColumn<QString>("tag");
        QTest::newRow("no such language") << QStringLiteral("xx-YY");
        QTest::newRow("empty") << QString();
    }
    void refusesUnknownLanguagesAtOnce() {
        QFETCH(QString, tag);
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, _speech->setLanguage(tag));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, _speech->setRate(qQNaN()));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, _speech->setVolume(qInf()));
    }

    // A language that speech-dispatcher has no voice for fails in the helper, not in the program.
    void languageWithoutVoiceFailsInTheHelper() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        _speech->setLanguage(QStringLiteral("zu-ZA"));
        const Message a = spoken(QStringLiteral("Sawubona"));
        _speech->setLanguage(QStringLiteral("ko-KR"));
        QCOMPARE(a.kind, Kind::failed);
        QVERIFY2(a.text.find("no voice for zu-ZA") != std::string::npos, a.text.c_str());
    }

    void rateScale_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("dispatcherRate");
        QTest::newRow("slowest") << 0.0 << -100;
        QTest::newRow("the watcher's") << 0.45 << -10;
        QTest::newRow("normal") << 0.5 << 0;
        QTest::newRow("a little faster") << 0.555 << 11;
        QTest::newRow("fastest") << 1.0 << 100;
        QTest::newRow("beyond") << 3.0 << 100;
        QTest::newRow("below") << -1.0 << -100;
        QTest::newRow("not a number") << qQNaN() << 0;
    }
    void rateScale() {
        QFETCH(double, rate);
        QFETCH(int, dispatcherRate);
        QCOMPARE(sound::dispatcherRate(rate), dispatcherRate);
    }

    void languageNames_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("language");
        QTest::newRow("Korean in Korea") << "ko-KR"
                                         << "ko";
        QTest::newRow("Korean") << "ko"
                                << "ko";
        QTest::newRow("POSIX form") << "ko_KR"
                                    << "ko";
        QTest::newRow("capitals") << "KO-kr"
                                  << "ko";
        QTest::newRow("three letters") << "yue-HK"
                                       << "yue";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one letter") << "k-KR"
                                    << "";
        QTest::newRow("not letters") << "k1-KR"
                                     << "";
    }
    void languageNames() {
        QFETCH(QString, tag);
        QFETCH(QString, language);
        QCOMPARE(QString::fromStdString(sound::dispatcherLanguage(tag.toStdString())), language);
    }

    // No speech-dispatcher to be had (none listening, and none can be started): the sentence fails at
    // once in the helper; once one can be had again, the next sentence is spoken by a new helper.
    void noDispatcherFailsAtOnce() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + _runtime.filePath(QStringLiteral("nobody.sock")).toUtf8());
        qputenv("SPEECHD_CMD", "false");
        useHelper(SoundHelper::Limits{60s, 8s, 100ms, 1000ms});
        QElapsedTimer clock;
        clock.start();
        const Message a = spoken(QStringLiteral("새 주문이 들어왔습니다."));
        const qint64 ms = clock.elapsed();
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("SPEECHD_CMD");
        QCOMPARE(a.kind, Kind::failed);
        QVERIFY2(a.text.find("no speech-dispatcher") != std::string::npos, a.text.c_str());
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
        QVERIFY(spokenAgain(QStringLiteral("다시 말합니다.")));
        QCOMPARE(_helper->starts(), 2);
    }

    // speech-dispatcher ends (or crashes) while a sentence is spoken: that sentence fails at once,
    // not at the program's limit, and the next one is spoken by a new speech-dispatcher.
    void dispatcherGoneCostsTheSentenceUnderWay_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("ended") << int(SIGTERM);
        QTest::newRow("crashed") << int(SIGKILL);
    }
    void dispatcherGoneCostsTheSentenceUnderWay() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        QFETCH(int, signal);
        useHelper(SoundHelper::Limits{60s, 8s, 100ms, 1000ms});
        QCOMPARE(spoken(QStringLiteral("하나")).kind, Kind::ended);
        const qint64 id = dispatcher();
        QVERIFY(id > 0);

        QSignalSpy answers(_helper.get(), &SoundHelper::answered);
        _speech->speak(QStringLiteral("새 주문이 들어왔습니다. ").repeated(8)); // some fifteen seconds
        QTest::qWait(1500);
        QCOMPARE(answers.size(), 0);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(id), signal), 0);
        QVERIFY(answers.wait(10000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        const auto lost = answers.first().first().value<Message>();
        QVERIFY2(lost.kind == Kind::failed, lost.text.c_str());

        QVERIFY(spokenAgain(QStringLiteral("새 주문이 들어왔습니다.")));
        QVERIFY(dispatcher() > 0 && dispatcher() != id);
    }

    // speech-dispatcher ends between two sentences: the next one is spoken all the same, by a new
    // speech-dispatcher, through the same helper.
    void dispatcherEndedWhileIdleCostsNothing() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        useHelper(SoundHelper::Limits{60s, 8s, 100ms, 1000ms});
        QVERIFY(spokenAgain(QStringLiteral("하나")));
        const qint64 id = dispatcher();
        QVERIFY(id > 0);
        QCOMPARE(::kill(pid_t(id), SIGTERM), 0);
        QTRY_VERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(id)));
        const Message a = spoken(QStringLiteral("둘"));
        QVERIFY2(a.kind == Kind::ended, a.text.c_str());
        QCOMPARE(_helper->starts(), 1);
        QVERIFY(dispatcher() > 0 && dispatcher() != id);
    }

    // speech-dispatcher stops answering with a sentence out: that sentence is given up at the
    // program's limit (4 s here), and meanwhile the new-order sound rings through the same helper. Once
    // speech-dispatcher answers again, a new helper speaks.
    void hungDispatcherCostsOneSentence() {
        if (!haveDispatcher())
            QSKIP("speech-dispatcher is not installed");
        if (!_noServer.isEmpty())
            QSKIP(qPrintable(_noServer));
        QVERIFY(spokenAgain(QStringLiteral("하나"))); // speech-dispatcher up (its first sentence may take seconds)
        useHelper(SoundHelper::Limits{4s, 8s, 100ms, 1000ms});
        QCOMPARE(spoken(QStringLiteral("둘")).kind, Kind::ended);
        const qint64 id = dispatcher();
        QVERIFY(id > 0);
        HelperAudio audio(_helper);
        auto player = audio.newPlayer();

        QCOMPARE(::kill(pid_t(id), SIGSTOP), 0);
        QList<bool> sentence;
        _speech->speak(QStringLiteral("새 주문이 들어왔습니다."), [&sentence](bool ok) { sentence << ok; });
        QTest::qWait(300);
        QList<bool> rings;
        player->play(QStringLiteral("sounds/new_order.wav"), [&rings](bool ok) { rings << ok; });
        QTRY_COMPARE_WITH_TIMEOUT(rings, QList<bool>{true}, 2500); // rung while the sentence hangs
        QVERIFY(sentence.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sentence, QList<bool>{false}, 10000);
        QTRY_COMPARE(_helper->processId(), 0); // replaced

        QCOMPARE(::kill(pid_t(id), SIGCONT), 0);
        QVERIFY(spokenAgain(QStringLiteral("다시 말합니다.")));
        QCOMPARE(_helper->starts(), 2);
    }
};

QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
