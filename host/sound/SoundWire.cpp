/*
 * Turns messages into framed bytes and back, and writes them to a file descriptor. A frame is a
 * four-byte body length followed by kind, id, text, language, rate and volume, with numbers in
 * big-endian order. frame() and take() must keep the same field order, since nothing in the bytes
 * names a field.
 */
#include "SoundWire.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace soundwire {

namespace {

void putU32(std::string &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

void putU64(std::string &out, std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

void putText(std::string &out, const std::string &text) {
    putU32(out, std::uint32_t(text.size()));
    out += text;
}

// Sends the bit pattern, so the value arrives exactly, without rounding through text.
void putDouble(std::string &out, double d) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof bits);
    putU64(out, bits);
}

// Reads a body front to back; every read past its end throws.
class Reader {
public:
    // Keeps only the pointer: the bytes must stay in place and unchanged while the reader is in
    // use.
    Reader(const char *data, std::size_t size) : _data(data), _size(size) {}

    std::uint64_t number(int bytes) {
        need(std::size_t(bytes));
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | std::uint8_t(_data[_at++]);
        return v;
    }
    std::string text() {
        const std::size_t size = std::size_t(number(4));
        need(size);
        std::string t(_data + _at, size);
        _at += size;
        return t;
    }
    double real() {
        const std::uint64_t bits = number(8);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    bool atEnd() const { return _at == _size; }

private:
    void need(std::size_t n) const {
        // Compared with what is left, not as _at + n, which could overflow; _at never passes
        // _size, so the subtraction cannot wrap.
        if (n > _size - _at)
            throw std::runtime_error("unreadable sound helper message");
    }

    const char *_data;
    std::size_t _size;
    std::size_t _at = 0;
};

} // namespace

Message answer(std::uint32_t id, bool ok, std::string why) {
    Message a;
    a.kind = ok ? Kind::ended : Kind::failed;
    a.id = id;
    a.text = std::move(why);
    return a;
}

std::string frame(const Message &m) {
    std::string body;
    body += char(m.kind);
    putU32(body, m.id);
    putText(body, m.text);
    putText(body, m.language);
    putDouble(body, m.rate);
    putDouble(body, m.volume);
    std::string framed;
    putU32(framed, std::uint32_t(body.size()));
    return framed + body;
}

// Takes one frame off the front of the buffer. An incomplete frame gives nullopt and leaves the
// buffer as it is, to be tried again once more bytes are appended; several frames need several
// calls. With both texts empty the body is 1 + 4 + 4 + 4 + 8 + 8 = 29 bytes, so 33 must be there.
std::optional<Message> take(std::string &buffer) {
    if (buffer.size() < 4)
        return std::nullopt;
    const std::size_t size = std::size_t(Reader(buffer.data(), 4).number(4));
    // Checked before waiting for the body, so that a wild length throws now and does not keep the
    // caller collecting bytes.
    if (size > maxFrame)
        throw std::runtime_error("sound helper message too large");
    if (buffer.size() < 4 + size)
        return std::nullopt;
    Reader in(buffer.data() + 4, size);
    Message m;
    const auto kind = std::uint8_t(in.number(1));
    m.id = std::uint32_t(in.number(4));
    m.text = in.text();
    m.language = in.text();
    m.rate = in.real();
    m.volume = in.real();
    if (!in.atEnd())
        throw std::runtime_error("unreadable sound helper message");
    // Only after the last read, as the reader points into this buffer; the texts in the message
    // are copies. An unknown kind throws below with its frame already removed.
    buffer.erase(0, 4 + size);
    switch (Kind(kind)) {
    case Kind::say:
    case Kind::play:
    case Kind::stopSaying:
    case Kind::stopPlaying:
    case Kind::ended:
    case Kind::failed:
        m.kind = Kind(kind);
        return m;
    }
    throw std::runtime_error("unknown sound helper message");
}

// Returns a new descriptor for the original standard output and points descriptor 1 at standard
// error, so that anything a library prints cannot land between frames. Gives -1 on failure.
int takeStandardOutput() {
#ifdef _WIN32
    const int wire = ::_dup(1);
    if (wire < 0 || ::_dup2(2, 1) != 0)
        return -1;
    return wire;
#else
    // At least 3, clear of the standard descriptors, and closed on exec so that a started program
    // does not hold the pipe open.
    const int wire = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (wire < 0)
        return -1;
    if (::dup2(2, 1) < 0) {
        ::close(wire);
        return -1;
    }
    return wire;
#endif
}

// Loops because one write may take only part of the bytes. After false, part of a frame may
// already have gone out.
bool writeAll(int fd, const std::string &bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
#ifdef _WIN32
        const int n = ::_write(fd, bytes.data() + done, unsigned(bytes.size() - done));
#else
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace soundwire
