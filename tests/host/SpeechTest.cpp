// Speech through QTextToSpeech with the speech-dispatcher engine (espeak-ng's Korean voice): the
// engine accepts "ko-KR", the rate 0.45 becomes the engine's -0.1, unknown languages are refused,
// and a sentence is spoken.

#include "services/QtSpeech.h"

#include "SoundServer.h"

#include <QFile>
#include <QProcess>

#include <QTest>
#include <QTextToSpeech>
#include <QThread>

using platform::ServiceFailure;

class SpeechTest : public QObject {
    Q_OBJECT

    SoundServer _server;
    QString _noServer;
    QTemporaryDir _runtime;
    std::unique_ptr<QtSpeech> _owned = std::make_unique<QtSpeech>();
    QtSpeech &_speech = *_owned;

    // The speech-dispatcher that this test started (by its client library), or 0.
    qint64 dispatcher() const {
        QFile pid(_runtime.filePath(QStringLiteral("speech-dispatcher/pid/speech-dispatcher.pid")));
        return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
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
        if (!QTextToSpeech::availableEngines().contains(QtSpeech::preferredEngine))
            QSKIP("Qt has no speech-dispatcher engine here (package qt6-speech-speechd-plugin)");

        // The engine starts in the background: the calls return at once and their settings wait.
        _speech.setLanguage(QStringLiteral("ko-KR"));
        _speech.setRate(0.45);
        _speech.setVolume(0.7);
        QVERIFY(!_speech.engine());
        QVERIFY(!_speech.ready());
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, _speech.speak(QStringLiteral("아직")));
        _speech.stop(); // harmless while starting

        QTRY_VERIFY_WITH_TIMEOUT(_speech.ready(), 60000);
        // speech-dispatcher is started on demand by its client library; here it could not be.
        if (!_speech.engine() || _speech.engine()->state() == QTextToSpeech::Error)
            QSKIP(qPrintable(QStringLiteral("speech-dispatcher could not start: ") +
                             (_speech.engine() ? _speech.engine()->errorString() : QStringLiteral("no engine"))));
        QCOMPARE(_speech.engine()->engine(), QtSpeech::preferredEngine);
    }

    void cleanupTestCase() {
        _owned.reset(); // its engine says goodbye to speech-dispatcher first
        // End the speech-dispatcher that this test started (it would end by itself when idle).
        if (const qint64 id = dispatcher(); id > 1)
            QProcess::execute(QStringLiteral("kill"), {QString::number(id)});
    }

    void settingsGivenWhileStartingAreApplied() {
        QTextToSpeech &tts = *_speech.engine();
        QCOMPARE(tts.locale().language(), QLocale::Korean);
        QCOMPARE(tts.locale().territory(), QLocale::SouthKorea);
        QVERIFY2(qAbs(tts.rate() - -0.1) < 0.001, qPrintable(QString::number(tts.rate())));
        QVERIFY(qAbs(tts.volume() - 0.7) < 0.01);
    }

    void acceptsKoreanAndTheRate() {
        _speech.setLanguage(QStringLiteral("en-US"));
        QCOMPARE(_speech.engine()->locale().language(), QLocale::English);
        _speech.setLanguage(QStringLiteral("ko-KR"));
        QCOMPARE(_speech.engine()->locale().language(), QLocale::Korean);
        _speech.setRate(0.45);
        QVERIFY2(qAbs(_speech.engine()->rate() - -0.1) < 0.001, qPrintable(QString::number(_speech.engine()->rate())));
        QVERIFY(_speech.engine()->state() != QTextToSpeech::Error);
    }

    void rateScale_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("engineRate");
        QTest::newRow("slowest") << 0.0 << -1.0;
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("fastest") << 1.0 << 1.0;
        QTest::newRow("beyond") << 3.0 << 1.0;
    }
    void rateScale() {
        QFETCH(double, rate);
        QFETCH(double, engineRate);
        _speech.setRate(rate);
        QVERIFY2(qAbs(_speech.engine()->rate() - engineRate) < 0.01, qPrintable(QString::number(_speech.engine()->rate())));
    }

    void refusesUnknownLanguages_data() {
        QTest::addColumn<QString>("tag");
        QTest::newRow("no such language") << QStringLiteral("xx-YY");
        QTest::newRow("empty") << QString();
        QTest::newRow("no voice for it") << QStringLiteral("zu-ZA");
    }
    void refusesUnknownLanguages() {
        QFETCH(QString, tag);
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, _speech.setLanguage(tag));
        _speech.setLanguage(QStringLiteral("ko-KR"));
    }

    // Given before the engine was ready, a language that it lacks cannot throw at once; every
    // sentence fails afterwards instead of being read in another language's voice.
    void missingLanguageGivenWhileStartingFailsTheSentences() {
        QtSpeech speech;
        speech.setLanguage(QStringLiteral("zu-ZA"));
        QTRY_VERIFY_WITH_TIMEOUT(speech.ready(), 60000);
        QVERIFY(speech.engine());
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, speech.speak(QStringLiteral("Sawubona")));
        speech.setLanguage(QStringLiteral("ko-KR")); // a language it has mends it
        QVERIFY(speech.engine()->state() != QTextToSpeech::Error);
    }

    void speaksASentence() {
        _speech.setLanguage(QStringLiteral("ko-KR"));
        _speech.setRate(0.45);
        QList<QTextToSpeech::State> states;
        QObject scope; // the listener ends with this test
        connect(_speech.engine(), &QTextToSpeech::stateChanged, &scope,
                [&](QTextToSpeech::State s) { states << s; });
        _speech.speak(QStringLiteral("새 주문이 들어왔습니다."));
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(QTextToSpeech::Speaking) || states.contains(QTextToSpeech::Error),
                                 10000);
        if (states.contains(QTextToSpeech::Error))
            QSKIP(qPrintable(QStringLiteral("the engine has no audio output here (%1): %2")
                                 .arg(_noServer, _speech.engine()->errorString())));
        _speech.stop();
        QTRY_COMPARE_WITH_TIMEOUT(_speech.engine()->state(), QTextToSpeech::Ready, 10000);
    }

    // speech-dispatcher ending under a running program: sentences fail or fall silent, the engine
    // can still be let go, and the program goes on (writing to the dead speech-dispatcher's socket
    // would otherwise end it with SIGPIPE).
    void speechDispatcherGoneIsNoCrash() {
        const qint64 id = dispatcher();
        if (id <= 1)
            QSKIP("speech-dispatcher was started elsewhere; this test ends only its own");
        QCOMPARE(QProcess::execute(QStringLiteral("kill"), {QString::number(id)}), 0);
        // Straight on, before the engine's reader notices that the connection is gone.
        while (QFile::exists(QStringLiteral("/proc/%1").arg(id)))
            QThread::usleep(200);
        for (int i = 0; i < 3; ++i) {
            try {
                _speech.speak(QStringLiteral("새 주문이 들어왔습니다."));
            } catch (const ServiceFailure &) {
            }
        }
        _speech.stop();
        _owned.reset(); // the engine's goodbye to the dead speech-dispatcher
        QVERIFY(true);  // still here
    }
};

QTEST_MAIN(SpeechTest)
#include "SpeechTest.moc"
