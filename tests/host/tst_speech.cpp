// Speech through the sound helper, for real: `tolvane-sound speech` with the speech-dispatcher
// engine (espeak-ng's Korean voice) in a private runtime folder, playing into a private sound
// server. A Korean sentence is spoken and answered; an unknown language is refused at once; a
// language without a voice fails in the helper, which is then replaced; the rate's scale; and
// speech-dispatcher ending under a running program costs nothing but sentences.

#include "platform/HelperSpeech.h"
#include "sound/Speaker.h"

#include "SoundServer.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

using platform::ServiceFailure;
using soundwire::Kind;
using soundwire::Message;
using namespace std::chrono_literals;

class SpeechTest : public QObject {
    Q_OBJECT

    SoundServer _server;
    QString _noServer;
    QTemporaryDir _runtime;
    std::unique_ptr<HelperSpeech> _speech;

    // The speech-dispatcher that the helper started (by its client library), or 0.
    qint64 dispatcher() const {
        QFile pid(_runtime.filePath(QStringLiteral("speech-dispatcher/pid/speech-dispatcher.pid")));
        return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
    }

    // Speaks `text` and gives the helper's answer (or a failure made up here after `limit`).
    Message spoken(const QString &text, std::chrono::milliseconds limit = 60s) {
        QSignalSpy answers(&_speech->helper(), &SoundHelper::answered);
        _speech->speak(text);
        if (!answers.wait(int(limit.count())))
            return Message{Kind::failed, 0, QStringLiteral("no answer")};
        return answers.first().first().value<Message>();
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
        _speech = std::make_unique<HelperSpeech>(
            std::make_unique<SoundHelper>(SoundHelper::besideProgram(), QStringList{QStringLiteral("speech")},
                                          QStringLiteral("speech"), SoundHelper::Limits{60s, 100ms, 1000ms}));
    }

    void cleanupTestCase() {
        _speech.reset(); // its helper says goodbye to speech-dispatcher first
        // End the speech-dispatcher that this test started (it would end by itself when idle).
        if (const qint64 id = dispatcher(); id > 1)
            QProcess::execute(QStringLiteral("kill"), {QString::number(id)});
    }

    void speaksAKoreanSentence() {
        if (!QTextToSpeech::availableEngines().contains(Speaker::preferredEngine))
            QSKIP("Qt has no speech-dispatcher engine here (package qt6-speech-speechd-plugin)");
        _speech->setLanguage(QStringLiteral("ko-KR")); // starts the helper
        QTRY_VERIFY(_speech->helper().processId() > 0);
        _speech->setRate(0.45);
        _speech->setVolume(0.7);
        const Message a = spoken(QStringLiteral("새 주문이 들어왔습니다."));
        if (a.kind == Kind::failed && a.text.contains(QStringLiteral("speech engine")))
            QSKIP(qPrintable(QStringLiteral("speech-dispatcher cannot speak here (%1): %2").arg(_noServer, a.text)));
        QCOMPARE(a.kind, Kind::ended);
        QCOMPARE(_speech->helper().starts(), 1);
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

    // A language that the engine has no voice for fails in the helper, not in the program.
    void languageWithoutVoiceFailsInTheHelper() {
        if (!QTextToSpeech::availableEngines().contains(Speaker::preferredEngine))
            QSKIP("Qt has no speech-dispatcher engine here");
        _speech->setLanguage(QStringLiteral("zu-ZA"));
        const Message a = spoken(QStringLiteral("Sawubona"));
        QCOMPARE(a.kind, Kind::failed);
        _speech->setLanguage(QStringLiteral("ko-KR"));
    }

    void rateScale_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("engineRate");
        QTest::newRow("slowest") << 0.0 << -1.0;
        QTest::newRow("the watcher's") << 0.45 << -0.1;
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("fastest") << 1.0 << 1.0;
        QTest::newRow("beyond") << 3.0 << 1.0;
    }
    void rateScale() {
        QFETCH(double, rate);
        QFETCH(double, engineRate);
        const double r = Speaker::engineRate(rate);
        QVERIFY2(qAbs(r - engineRate) < 1e-6, qPrintable(QString::number(r)));
        QCOMPARE(std::trunc(r * 100), std::trunc(engineRate * 100)); // hundredths cut toward zero stay
    }

    // speech-dispatcher ending under a running program: a sentence may fail or the helper may die
    // or hang; the program goes on, and a later sentence is spoken by a new speech-dispatcher.
    void speechDispatcherGoneCostsOnlySentences() {
        const qint64 id = dispatcher();
        if (id <= 1)
            QSKIP("speech-dispatcher was not started by this test");
        _speech = std::make_unique<HelperSpeech>(
            std::make_unique<SoundHelper>(SoundHelper::besideProgram(), QStringList{QStringLiteral("speech")},
                                          QStringLiteral("speech"), SoundHelper::Limits{10s, 100ms, 1000ms}));
        _speech->setLanguage(QStringLiteral("ko-KR"));
        QCOMPARE(spoken(QStringLiteral("하나")).kind, Kind::ended);
        QCOMPARE(QProcess::execute(QStringLiteral("kill"), {QString::number(id)}), 0);
        QTRY_VERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(id)));
        bool spokenAgain = false;
        for (int i = 0; i < 5 && !spokenAgain; ++i) {
            try {
                spokenAgain = spoken(QStringLiteral("새 주문이 들어왔습니다."), 15s).kind == Kind::ended;
            } catch (const ServiceFailure &) {
                QTest::qWait(1100); // a back-off after failures in a row
            }
        }
        QVERIFY(spokenAgain);
        QVERIFY(dispatcher() != id);
    }
};

QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
