#pragma once
// What the program and its sound helper (`tolvane-sound`) say to each other over the helper's
// standard input and output: length-prefixed messages. The helper keeps the output pipe for the wire
// alone (`takeStandardOutput`): what the speech and audio libraries print goes to its standard error.
//
//   program → helper   say (id, sentence, language, rate, volume), play (id, asset, volume),
//                      stopSaying, stopPlaying
//   helper → program   ended (id): the sentence was spoken or the sound played out (or was stopped)
//                      failed (id, why): it could not be done
//
// Every say and play is answered exactly once by ended or failed; the program counts a request that
// stays unanswered too long as a hung helper.
//
// The wire needs no library: the helper on Linux links none of Qt. A frame is its body's length (4
// bytes, big-endian) and the body: kind (1 byte), id (4 bytes), text and language (each a 4-byte
// length and UTF-8 bytes), rate and volume (each an IEEE 754 double, 8 bytes), all big-endian.

#include <cstdint>
#include <optional>
#include <string>

namespace soundwire {

enum class Kind : std::uint8_t { say = 1, play = 2, stopSaying = 3, stopPlaying = 4, ended = 10, failed = 11 };

struct Message {
    Kind kind = Kind::stopPlaying;
    std::uint32_t id = 0;
    std::string text;     // say: the sentence; play: the asset ("sounds/new_order.wav"); failed: why
    std::string language; // say: a BCP 47 tag, "ko-KR"
    double rate = 0.5;    // say: 0 to 1, 0.5 is the platform's normal rate
    double volume = 1.0;  // say, play: 0 to 1
};

// The answer to request `id`: ended, or failed because of `why`.
Message answer(std::uint32_t id, bool ok, std::string why = {});

// A message larger than this is a broken stream.
constexpr std::size_t maxFrame = 64 * 1024;

// One message with its length in front.
std::string frame(const Message &message);

// Takes the first whole message off the front of `buffer`; nothing while it is still incomplete.
// Throws std::runtime_error when the stream is broken (a frame too large, unreadable or of an
// unknown kind).
std::optional<Message> take(std::string &buffer);

// In the helper, before anything else runs: a descriptor of its own on what was standard output (the
// wire to the program), and standard output pointed at standard error, so that a library printing
// there cannot break the stream. -1 when that cannot be done (standard output is then the wire).
int takeStandardOutput();

// Writes `bytes` whole to descriptor `fd` (through short writes and interruptions). False when the
// descriptor is closed or broken.
bool writeAll(int fd, const std::string &bytes);

} // namespace soundwire
