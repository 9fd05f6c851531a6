// The new-order sound: the asset carried by the library is a short mono WAV that QSoundEffect
// loads, and the player plays it from the start, stops it and releases it. Where the machine has
// no audio output, playing reports a failure that the caller can swallow.

#include "services/QtAudio.h"
#include "services/QtAudioPlayer.h"

#include "SoundServer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTest>
#include <QtEndian>

using platform::ServiceFailure;

class AudioTest : public QObject {
    Q_OBJECT

    SoundServer _server;
    QString _noServer; // why there is no sound server, when there is none

    static bool hasOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

private Q_SLOTS:
    void initTestCase() {
        if (!_server.start(&_noServer))
            qInfo("no private sound server (%s): playing must then fail cleanly", qPrintable(_noServer));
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
    }

    void soundEffectLoadsTheAsset() {
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc:/sounds/new_order.wav")));
        QTRY_VERIFY_WITH_TIMEOUT(effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null,
                                 5000);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
    }

    void playsFromTheStartAndStops() {
        QtAudio audio;
        auto player = audio.newPlayer();
        auto *qt = dynamic_cast<QtAudioPlayer *>(player.get());
        QVERIFY(qt);
        player->setVolume(0.4);
        if (!hasOutput()) {
            // No audio device: the failure is a ServiceFailure for the caller to swallow.
            QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("sounds/new_order.wav")));
            QVERIFY(qt->effect());
            QTRY_COMPARE_WITH_TIMEOUT(qt->effect()->status(), QSoundEffect::Ready, 5000);
            QSKIP(qPrintable(QStringLiteral("no audio output (%1): playing was reported as a failure, as it should be")
                                 .arg(_noServer)));
        }
        player->play(QStringLiteral("sounds/new_order.wav"));
        QSoundEffect *effect = qt->effect();
        QVERIFY(effect);
        QCOMPARE(effect->volume(), 0.4f);
        QTRY_VERIFY_WITH_TIMEOUT(effect->isPlaying(), 5000);
        // Played out to its end in well under two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!effect->isPlaying(), 3000);

        // A second play starts again; stop ends it at once.
        player->play(QStringLiteral("sounds/new_order.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(effect->isPlaying(), 5000);
        player->stop();
        QVERIFY(!effect->isPlaying());
    }

    void missingAssetFails() {
        QtAudio audio;
        auto player = audio.newPlayer();
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("sounds/nothing.wav")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("../sounds/new_order.wav")));
    }

    void releaseFreesTheEffect() {
        QtAudio audio;
        auto player = audio.newPlayer();
        auto *qt = dynamic_cast<QtAudioPlayer *>(player.get());
        try {
            player->play(QStringLiteral("sounds/new_order.wav"));
        } catch (const ServiceFailure &) {
            // no audio output: the effect exists all the same
        }
        QPointer<QSoundEffect> effect = qt->effect();
        QVERIFY(effect);
        player->release();
        QVERIFY(!effect);
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->play(QStringLiteral("sounds/new_order.wav")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, player->setVolume(1));
        player->release(); // twice is harmless
    }
};

QTEST_MAIN(AudioTest)
#include "AudioTest.moc"
