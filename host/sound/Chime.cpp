/*
 * Plays one sound at a time and answers each request through finish(), which empties _current
 * before the answer goes out, so that a later signal for the same play finds nothing left to
 * answer. handle() starts or stops a play, and the effect's signals bring its end back through
 * played() or the status handler. _since and _length are set just before the effect starts,
 * because played() compares them to judge the end.
 */
#include "Chime.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using soundwire::Kind;
using soundwire::Message;

Chime::Chime(Answer answer) : _answer(std::move(answer)) {}

// Walks the chunks in the first 4096 bytes and divides the size of "data" by the byte rate from
// "fmt ": 88200 bytes at 44100 a second give 2000 ms. The result is 0 when "data" comes before
// "fmt " or starts beyond those bytes, and played() then accepts an end at any time.
qint64 Chime::lengthOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wav = file.read(4096);
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (id == "fmt " && at + 20 <= wav.size())
            byteRate = qFromLittleEndian<quint32>(wav.constData() + at + 16);
        if (id == "data")
            return byteRate ? qint64(size) * 1000 / byteRate : 0;
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return 0;
}

void Chime::played() {
    if (!_current)
        return;
    // With a length of 1500 ms, an end at 749 ms fails and one at 750 ms passes.
    if (_since.elapsed() < _length / 2)
        finish(false, QStringLiteral("the sound ended at once: no working audio output"));
    else
        finish(true);
}

Chime::~Chime() = default;

void Chime::handle(const Message &m) {
    if (m.kind == Kind::play) {
        play(m);
    } else if (m.kind == Kind::stop) {
        // The play is taken out of _current while the effect stops: playingChanged may arrive
        // within stop(), and played() would answer an early stop as a failure. It is put back
        // afterwards to be answered as ended.
        const auto stopped = std::exchange(_current, std::nullopt);
        if (_effect)
            _effect->stop();
        _current = stopped;
        finish(true);
    }
}

void Chime::finish(bool ok, const QString &why) {
    if (_current)
        _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, why));
}

void Chime::play(const Message &m) {
    // A sound still playing starts again from the beginning: the earlier play ends here.
    const auto earlier = std::exchange(_current, std::nullopt);
    if (_effect)
        _effect->stop();
    _current = earlier;
    finish(true);
    _current = m.id;
    const QString name = m.text;
    const QString path = QStringLiteral(":/") + name;
    if (name.isEmpty() || name.startsWith(u'/') || name.split(u'/').contains(QStringLiteral("..")) ||
        !QFileInfo(path).isFile()) {
        finish(false, QStringLiteral("no sound ") + name);
        return;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        finish(false, QStringLiteral("no audio output"));
        return;
    }
    if (!_effect) {
        _effect = new QSoundEffect(this);
        connect(_effect, &QSoundEffect::playingChanged, this, [this] {
            if (!_effect->isPlaying())
                played();
        });
        connect(_effect, &QSoundEffect::statusChanged, this, [this] {
            if (_effect->status() == QSoundEffect::Error)
                finish(false, QStringLiteral("the sound could not be played"));
        });
    }
    const QUrl source(QStringLiteral("qrc") + path);
    if (_effect->source() != source)
        _effect->setSource(source); // loads in the background; play() below starts once loaded
    // When the same source failed before, setSource() is skipped and no new status signal comes,
    // so the error is answered here. If the status handler has already answered, this finish()
    // does nothing.
    if (_effect->status() == QSoundEffect::Error) {
        finish(false, QStringLiteral("the sound could not be loaded"));
        return;
    }
    _effect->setVolume(float(std::isfinite(m.volume) ? std::clamp(m.volume, 0.0, 1.0) : 1.0));
    _length = lengthOf(path);
    _since.start();
    _effect->play();
}
