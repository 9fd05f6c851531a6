/*
 * Holds the checks and conversions applied to a request before a sound or speech library sees it.
 * The functions keep no state, so they may be called from different threads at once. Input they
 * cannot use gives an empty string, 0 or a default instead of an exception.
 */
#include "Parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace sound {

std::string soundFile(const std::string &folder, const std::string &asset) {
    if (asset.empty() || asset.front() == '/' || asset.front() == '\\' || asset.find('\0') != std::string::npos)
        return {};
    // Goes on while `at` equals the size, so that a trailing separator leaves an empty segment and
    // is refused: "sounds/" and "sounds//a.wav" both fail, while "a..b.wav" passes, since only a
    // whole ".." segment counts.
    for (std::size_t at = 0; at <= asset.size();) {
        const std::size_t end = std::min(asset.find_first_of("/\\", at), asset.size());
        if (asset.compare(at, end - at, "..") == 0 || end == at)
            return {};
        at = end + 1;
    }
    return folder + '/' + asset;
}

std::int64_t wavLength(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::string wav(4096, '\0');
    // Cut to the bytes really read, because the bounds checks below rely on wav.size().
    wav.resize(std::fread(wav.data(), 1, wav.size(), file));
    std::fclose(file);
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
    };
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        return 0;
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size = u32(at + 4);
        if (wav.compare(at, 4, "fmt ") == 0 && at + 20 <= wav.size())
            byteRate = u32(at + 16);
        if (wav.compare(at, 4, "data") == 0)
            return byteRate ? std::int64_t(size) * 1000 / byteRate : 0;
        at += 8 + std::size_t(size) + (size & 1);
    }
    return 0;
}

double volumeOf(double volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0; }

int dispatcherRate(double rate) {
    const double r = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.5;
    // 0.5 gives 0, 0.75 gives 50 and 0 gives -100; a rate that is not finite counts as 0.5.
    return int(std::lround((r * 2 - 1) * 100));
}

std::string dispatcherLanguage(const std::string &tag) {
    std::string language;
    for (const char c : tag) {
        if (c == '-' || c == '_')
            break;
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return {};
        language += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // "en_US" gives "en"; a first part of one letter, or of more than three, gives an empty
    // string.
    return language.size() >= 2 && language.size() <= 3 ? language : std::string();
}

} // namespace sound
