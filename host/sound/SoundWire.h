#pragma once
// What the program and its sound helper (`tolvane-sound`) say to each other over the helper's
// standard input and output: length-prefixed messages written with QDataStream. The helper keeps
// the output pipe for the wire alone (`takeStandardOutput`): what the speech and audio libraries
// print goes to its standard error.
//
//   program → helper   say (id, sentence, language, rate, volume), play (id, asset, volume), stop
//   helper → program   ended (id): the sentence was spoken or the sound played out (or was stopped)
//                      failed (id, why): it could not be done
//
// Every say and play is answered exactly once by ended or failed; the program counts a request that
// stays unanswered too long as a hung helper.

#include <QByteArray>
#include <QString>

#include <optional>

namespace soundwire {

enum class Kind : quint8 { say = 1, play = 2, stop = 3, ended = 10, failed = 11 };

struct Message {
    Kind kind = Kind::stop;
    quint32 id = 0;
    QString text;        // say: the sentence; play: the asset ("sounds/new_order.wav"); failed: why
    QString language;    // say: a BCP 47 tag, "ko-KR"
    double rate = 0.5;   // say: 0 to 1, 0.5 is the platform's normal rate
    double volume = 1.0; // say, play: 0 to 1
};

// The answer to request `id`: ended, or failed because of `why`.
Message answer(quint32 id, bool ok, const QString &why = {});

// A message larger than this is a broken stream.
constexpr int maxFrame = 64 * 1024;

// One message with its length in front.
QByteArray frame(const Message &message);

// In the helper, before anything else runs: a descriptor of its own on what was standard output (the
// wire to the program), and standard output pointed at standard error, so that a library printing
// there cannot break the stream. -1 when that cannot be done (standard output is then the wire).
int takeStandardOutput();

// Takes the first whole message off the front of `buffer`; nothing while it is still incomplete.
// Throws std::runtime_error when the stream is broken (a frame too large or unreadable).
std::optional<Message> take(QByteArray &buffer);

} // namespace soundwire
