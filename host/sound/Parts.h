#pragma once
// The two sides of the sound helper, behind one face: the chime (the app's short sounds) and the
// speaker (sentences). The helper reads requests off its standard input and hands each to its side;
// handle() returns at once, and the side answers later, exactly once per say or play, from whichever
// thread it works on. On Linux the chime plays with libcanberra and the speaker speaks through
// libspeechd, each on a thread of its own, so a sound server or a speech-dispatcher that blocks holds
// up only its own side; elsewhere Qt Multimedia and Qt TextToSpeech on the Qt event loop.

#include "SoundWire.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sound {

// Sends an answer to the program; safe to call from any thread.
using Answer = std::function<void(const soundwire::Message &)>;

class Part {
public:
    virtual ~Part() = default;
    // A play, say or stop of this side; returns at once.
    virtual void handle(const soundwire::Message &m) = 0;
    // Lets go of the sound server or speech-dispatcher (saying goodbye where it listens), waiting at
    // most `limit` for a side that is blocked in its library.
    virtual void close(std::chrono::milliseconds limit) = 0;
};

// `sounds` is the folder that holds the app's sounds ("sounds/new_order.wav" is found below it).
std::unique_ptr<Part> makeChime(Answer answer, std::string sounds);
std::unique_ptr<Part> makeSpeaker(Answer answer);

// --- Rules both platforms share ---

// The file of `asset` ("sounds/new_order.wav") below `folder`, or empty when the name is none of ours
// (empty, absolute, or climbing out with "..").
std::string soundFile(const std::string &folder, const std::string &asset);

// How long a PCM WAV file plays, in milliseconds (0 when its header cannot be read).
std::int64_t wavLength(const std::string &path);

// Where the sound server has gone away, a play can be reported finished at once without a sound. A
// play that ended in less than half the sound's length without being stopped is answered as failed,
// so that the program starts a new helper, which plays as soon as the server is there again.
inline bool playedOut(std::int64_t elapsedMs, std::int64_t lengthMs) { return elapsedMs >= lengthMs / 2; }

// A volume of 0..1 (anything else is 1).
double volumeOf(double volume);

// The program's rate, 0..1 where 0.5 is normal, on speech-dispatcher's scale of -100..100.
int dispatcherRate(double rate);

// The language of a BCP 47 tag as speech-dispatcher names it: "ko-KR" → "ko"; empty when the tag
// has no language.
std::string dispatcherLanguage(const std::string &tag);

} // namespace sound
