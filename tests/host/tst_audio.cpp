// The new-order sound through the sound helper, for real: `tolvane-sound` plays the short mono WAV
// (libcanberra on Linux) into a private sound server. A play is answered once the sound has played
// out; an asset that the app does not carry and a released player are refused at once; without a
// sound server a play fails in the helper, never in the program; and when the sound server dies
// and comes back, the sound plays again without restarting the program.

#include "platform/HelperAudio.h"
#include "sound/Parts.h"

#include "SoundServer.h"

#include <QCoreApplication>
#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using platform::ServiceFailure;
using soundwire::Kind;
using soundwire::Message;
using namespace std::chrono_literals;

namespace {
const QString newOrder = QStringLiteral("sounds/new_order.wav");
}

class AudioTest : public QObject {
    Q_OBJECT

    SoundServer _server;
    QString _noServer; // why there is no sound server, when there is none

    static std::shared_ptr<SoundHelper> chime() {
        return std::make_shared<SoundHelper>(SoundHelper::besideProgram(), QStringList{},
                                             SoundHelper::Limits{20000ms, 8000ms, 100ms, 400ms});
    }

    // Plays the sound once and gives the helper's answer and how long it took to come.
    static std::pair<Message, qint64> ring(platform::AudioPlayer &player, SoundHelper &helper) {
        QSignalSpy answers(&helper, &SoundHelper::answered);
        QElapsedTimer clock;
        clock.start();
        player.play(newOrder);
        if (!answers.wait(10000))
            return {Message{Kind::failed, 0, "no answer"}, clock.elapsed()};
        return {answers.first().first().value<Message>(), clock.elapsed()};
    }

private Q_SLOTS:
    void initTestCase() {
        if (!_server.start(&_noServer))
            qInfo("no private sound server (%s): playing must then fail cleanly", qPrintable(_noServer));
        QVERIFY2(QFile::exists(SoundHelper::besideProgram()), "the sound helper is not built beside the tests");
    }

    void assetIsAShortMonoWav() {
        QFile file(QStringLiteral(":/sounds/new_order.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        QCOMPARE(u16(20), quint16(1)); // PCM
        QCOMPARE(u16(22), quint16(1)); // mono
        QCOMPARE(u32(24), quint32(44100));
        QCOMPARE(u16(34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const double seconds = u32(40) / (44100.0 * 2);
        QVERIFY2(seconds > 0.4 && seconds < 1.0, qPrintable(QString::number(seconds)));
        // Audible, yet not clipping: the peak lies between -6 and -1 dBFS.
        int peak = 0;
        for (int at = 44; at + 1 < wav.size(); at += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + at))));
        QVERIFY2(peak > 16000 && peak < 29300, qPrintable(QString::number(peak)));

        // The helper plays the same sound from its file (share/tolvane/sounds beside the bin folder),
        // and knows how long it lasts.
        const QString besideHelper = QDir(QCoreApplication::applicationDirPath())
                                         .filePath(QStringLiteral("../share/tolvane/sounds/new_order.wav"));
        QFile copy(besideHelper);
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(besideHelper));
        QVERIFY(copy.readAll() == wav);
        QCOMPARE(qint64(sound::wavLength(besideHelper.toStdString())), qint64(u32(40)) * 1000 / (44100 * 2));
        QCOMPARE(qint64(sound::wavLength(QFINDTESTDATA("tst_audio.cpp").toStdString())), qint64(0)); // no WAV
    }

    // The helper plays only the app's sounds, below its own folder.
    void soundFileNames_data() {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("file");
        QTest::newRow("the new-order sound") << "sounds/new_order.wav"
                                             << "/share/tolvane/sounds/new_order.wav";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
        QTest::newRow("climbing out") << "sounds/../../../etc/passwd"
                                      << "";
        QTest::newRow("climbing out, Windows") << "sounds\\..\\x.wav"
                                               << "";
        QTest::newRow("the folder itself") << "sounds/"
                                           << "";
    }
    void soundFileNames() {
        QFETCH(QString, asset);
        QFETCH(QString, file);
        QCOMPARE(QString::fromStdString(sound::soundFile("/share/tolvane", asset.toStdString())), file);
    }

    void playsOutAndIsAnswered() {
        if (!_noServer.isEmpty())
            QSKIP(qPrintable(_noServer));
        HelperAudio audio(chime());
        auto player = audio.newPlayer();
        player->setVolume(0.4);
        const auto [answer, ms] = ring(*player, audio.helper());
        QCOMPARE(answer.kind, Kind::ended);
        QVERIFY2(ms >= 300, qPrintable(QString::number(ms))); // it really played, for about its length
        // A second play uses the same helper.
        QCOMPARE(ring(*player, audio.helper()).first.kind, Kind::ended);
        QCOMPARE(audio.helper().starts(), 1);
    }

    void refusedAtOnce() {
        HelperAudio audio(chime());
        auto player = audio.newPlayer();
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("sounds/nothing.wav")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("../sounds/new_order.wav")));
        QCOMPARE(audio.helper().starts(), 1); // started with the player, and nothing was sent
        QCOMPARE(audio.helper().waiting(), 0);
        player->release();
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(newOrder));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->setVolume(1));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->stop());
        player->release(); // twice is harmless
        // A new player of the same audio plays again, through the same helper.
        audio.newPlayer()->play(newOrder);
        QCOMPARE(audio.helper().waiting(), 1);
        QCOMPARE(audio.helper().starts(), 1);
    }

    // No sound server at all (none at the address, as on a desktop whose sound server never started):
    // every ring fails in the helper, with the reason, and the program is told at once.
    void noSoundServerFailsInTheHelper() {
        const QByteArray address = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + QDir::temp().filePath(QStringLiteral("no-sound-server-here")).toUtf8());
        HelperAudio audio(chime());
        auto player = audio.newPlayer();
        const auto [answer, ms] = ring(*player, audio.helper());
        if (address.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", address);
        QCOMPARE(answer.kind, Kind::failed);
        QVERIFY2(answer.text.find("no audio output") != std::string::npos, answer.text.c_str());
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    }

    // The sound server dies under the running program, then comes back: the rings in between fail
    // in the helper (never in the program), and once the server is back the sound plays again.
    void soundServerGoneAndBack() {
        if (!_noServer.isEmpty())
            QSKIP(qPrintable(_noServer));
        HelperAudio audio(chime());
        auto player = audio.newPlayer();
        QCOMPARE(ring(*player, audio.helper()).first.kind, Kind::ended);

        _server.stop(); // killed, as by a crash
        int failed = 0;
        for (int i = 0; i < 3; ++i) {
            try {
                failed += ring(*player, audio.helper()).first.kind == Kind::failed;
            } catch (const ServiceFailure &) {
                ++failed; // refused during a back-off
            }
            QTest::qWait(500);
        }
        QCOMPARE(failed, 3);

        QVERIFY2(_server.start(&_noServer), qPrintable(_noServer)); // back on the same socket
        bool playedAgain = false;
        for (int i = 0; i < 6 && !playedAgain; ++i) {
            try {
                const auto [answer, ms] = ring(*player, audio.helper());
                playedAgain = answer.kind == Kind::ended && ms >= 300;
            } catch (const ServiceFailure &) {
            }
            if (!playedAgain)
                QTest::qWait(500);
        }
        QVERIFY(playedAgain);
    }
};

QTEST_GUILESS_MAIN(AudioTest)
#include "tst_audio.moc"
