/*
 * Fetches the published version and turns it into an offer only after a chain of checks: status
 * 200, an object body, a version and a url, a number above the running one, and no earlier skip of
 * that version. `skip` writes the preference that `check` reads back. Exceptions in either are
 * logged and go no further.
 */
#include "Updater.h"

#include "Log.h"

#include "platform/Platform.h"
#include "services/RadaApi.h"

#include <QStringList>

#include <limits>

namespace {

const std::chrono::milliseconds limit{8000};

// Part k of a version text: the decimal digits at the start of its k-th dot-separated piece.
qint64 part(const QStringList &pieces, int k) {
    if (k >= pieces.size())
        return 0;
    const QString piece = pieces.at(k).trimmed();
    qint64 value = 0;
    for (const QChar c : piece) {
        // The first character other than an ASCII digit ends the number: "3-beta" gives 3 and "v2"
        // gives 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined: after 922337203685477580
        // a digit 7 still fits, and 8 throws.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            throw Updater::VersionOverflow();
        value = value * 10 + digit;
    }
    return value;
}

// A member that must be a text when present; missing and null give the empty text.
QString textMember(const json::Object &o, QLatin1StringView key) {
    const json::Value v = o.value(key);
    if (json::absent(v))
        return {};
    if (!v.isString())
        throw std::runtime_error("member of the wrong type");
    return v.toString().trimmed();
}

} // namespace

Updater &Updater::i() {
    static Updater instance;
    return instance;
}

int Updater::compareVersion(const QString &a, const QString &b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // The first differing part decides, so "1.10" is above "1.9", and an oversized number in a
    // later part is then never read.
    for (int k = 0; k < 4; ++k) {
        const qint64 x = part(pa, k);
        const qint64 y = part(pb, k);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

QCoro::Task<std::optional<AppUpdate>> Updater::check() {
    try {
        const RadaApi::Answer answer = co_await RadaApi::i().fetch(path, limit);
        if (answer.status != 200)
            co_return std::nullopt;
        const std::optional<json::Document> doc = json::Document::parseObject(answer.body);
        if (!doc)
            co_return std::nullopt;
        const json::Object object = doc->object();
        const QString version = textMember(object, QLatin1StringView("version"));
        const QString url = textMember(object, QLatin1StringView("url"));
        if (version.isEmpty() || url.isEmpty())
            co_return std::nullopt;
        const QString running = platform::versionInfo().version();
        if (compareVersion(version, running) != 1)
            co_return std::nullopt;
        // Compared as text, not as numbers: skipping "1.2" hides neither "1.2.0" nor "1.3".
        if (platform::preferences().text(skippedKey) == version)
            co_return std::nullopt;
        // `notes` may be missing, but a value that is not a string throws and costs the whole
        // offer.
        const QString notes = textMember(object, QLatin1StringView("notes"));
        co_return AppUpdate{version, notes, url};
    } catch (...) {
        swallowed(lcUpdate(), "the update check");
        co_return std::nullopt;
    }
}

QCoro::Task<> Updater::skip(QString version) {
    try {
        // There is one key, so a new skip replaces the one before it.
        platform::preferences().setText(skippedKey, version);
    } catch (...) {
        swallowed(lcUpdate(), "keeping the skipped version");
    }
    co_return;
}
