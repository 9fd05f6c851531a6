#include "TokenVault.h"

#include "config/Config.h"
#include "platform/Platform.h"
#include "services/LazyKeychain.h"
#include "services/Log.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <optional>

namespace {

const QString inKeychain = QStringLiteral("keychain");
const QString inFile = QStringLiteral("file");
const QString nowhere = QStringLiteral("none");

struct Slot {
    bool set = false;
    std::shared_ptr<Keychain> keychain;
};
Slot &slot() {
    static Slot s;
    return s;
}

// One keychain call waited for with the limit. It outlives the wait when the keychain is late:
// the late result then goes to `late` (if any), and the call deletes itself.
class Call final : public QObject {
    Q_OBJECT
public:
    std::optional<Keychain::Result> result;
    QString text;
    bool gaveUp = false;
    std::function<void(Keychain::Result, QString)> late;

    void end(Keychain::Result r, const QString &t) {
        if (result)
            return; // a job ends once; a second call of `done` is ignored
        result = r;
        text = t;
        if (gaveUp) {
            if (late)
                late(r, t);
            deleteLater();
            return;
        }
        Q_EMIT ended();
    }

Q_SIGNALS:
    void ended();
};

// Waits for `call` at most the limit. Gives its result, or nothing when the limit passed first; the
// call then hands a late result to its `late` and deletes itself.
//
// The calls are made in named steps, not inside the co_await expression: GCC 12 mishandles lambda
// temporaries that live across a co_await.
QCoro::Task<std::optional<std::pair<Keychain::Result, QString>>> waitFor(Call *call) {
    if (!call->result) {
        const auto ended = co_await qCoro(call, &Call::ended, std::chrono::milliseconds(TokenVault::limitMs));
        if (!ended && !call->result) {
            qCWarning(lcKeychain) << "the keychain did not answer within" << TokenVault::limitMs << "ms";
            call->gaveUp = true;
            co_return std::nullopt;
        }
    }
    const auto out = std::make_pair(*call->result, call->text);
    call->deleteLater();
    co_return out;
}

// Raised by every sign-out: a write that resumes after one writes nothing.
quint64 signOuts = 0;

// A token kept in the file moves home into the keychain once the keychain took it, unless another
// token or a sign-out came first.
void movedHome(const QString &token) {
    try {
        auto &p = platform::preferences();
        if (p.text(TokenVault::placeKey) == inFile && p.text(TokenVault::key) == token) {
            p.setText(TokenVault::placeKey, inKeychain);
            p.remove(TokenVault::key);
        }
    } catch (const std::exception &) {
    }
}

} // namespace

Keychain::~Keychain() = default;

std::shared_ptr<Keychain> TokenVault::keychain() {
    Slot &s = slot();
    if (!s.set) {
        s.set = true;
        s.keychain = std::make_shared<LazyKeychain>();
    }
    return s.keychain;
}

void TokenVault::setKeychain(std::shared_ptr<Keychain> keychain) { slot() = Slot{true, std::move(keychain)}; }

void TokenVault::ask(std::function<void(Keychain::Result, QString)> done) {
    const std::shared_ptr<Keychain> kc = keychain();
    if (!kc) {
        done(Keychain::Result::failed, {});
        return;
    }
    kc->read(std::move(done));
}

QCoro::Task<TokenVault::Found> TokenVault::read(Late late) {
    auto &prefs = platform::preferences();
    const QString place = prefs.text(placeKey).value_or(QString());
    if (place == nowhere)
        co_return Found{};
    const QString fileCopy = prefs.text(key).value_or(QString());
    const std::shared_ptr<Keychain> kc = keychain();
    if (place == inFile) {
        // Kept in the file while the keychain failed: home again when the keychain answers now (not
        // waited for).
        if (kc && !fileCopy.isEmpty())
            kc->write(fileCopy, [fileCopy](Keychain::Result r) {
                if (r == Keychain::Result::ok)
                    movedHome(fileCopy);
            });
        co_return Found{fileCopy};
    }
    if (!kc)
        co_return Found{place == inKeychain ? QString() : fileCopy};

    if (place.isEmpty() && fileCopy.isEmpty()) {
        if (late)
            QTimer::singleShot(unrecordedDelayMs, QCoreApplication::instance(), [kc, late] {
                kc->read([late](Keychain::Result r, QString t) {
                    if (r != Keychain::Result::ok || t.isEmpty())
                        return;
                    try {
                        auto &p = platform::preferences();
                        if (p.text(placeKey).value_or(QString()).isEmpty()) // nothing happened meanwhile
                            p.setText(placeKey, inKeychain);
                    } catch (const std::exception &) {
                        swallowed(lcKeychain(), "recording the token's place");
                    }
                    late(r, t);
                });
            });
        co_return Found{};
    }

    // In the keychain (or, from a store that recorded no place but kept a copy, the keychain first,
    // then the file).
    const bool knownPlace = place == inKeychain;
    auto *call = new Call;
    if (late && (knownPlace || fileCopy.isEmpty()))
        call->late = late;
    kc->read([call](Keychain::Result r, QString t) { call->end(r, t); });
    const auto r = co_await waitFor(call);
    if (r && r->first == Keychain::Result::ok && !r->second.isEmpty())
        co_return Found{r->second};
    if (!knownPlace)
        co_return Found{fileCopy};
    // Recorded in the keychain, which did not give it: there is no token only when it said so.
    const bool saidNone = r && r->first != Keychain::Result::failed;
    co_return Found{QString(), !saidNone, !r && bool(late)};
}

QCoro::Task<> TokenVault::write(QString token) {
    const quint64 at = signOuts;
    if (const std::shared_ptr<Keychain> kc = keychain()) {
        auto *call = new Call;
        call->late = [token, at, kc](Keychain::Result r, const QString &) { // a write that lands after the limit
            if (r != Keychain::Result::ok)
                return;
            if (at != signOuts) // signed out meanwhile: the keychain forgets the token again
                kc->remove([](Keychain::Result) {});
            else
                movedHome(token);
        };
        kc->write(token, [call](Keychain::Result r) { call->end(r, {}); });
        const auto r = co_await waitFor(call);
        if (at != signOuts) {
            if (r && r->first == Keychain::Result::ok)
                kc->remove([](Keychain::Result) {});
            co_return; // a sign-out came while the keychain took its time: nothing is written
        }
        if (r && r->first == Keychain::Result::ok) {
            auto &prefs = platform::preferences();
            prefs.setText(placeKey, inKeychain);
            // No copy in the clear may stay behind from a time without a keychain.
            if (prefs.text(key))
                prefs.remove(key);
            co_return;
        }
    }
    auto &prefs = platform::preferences();
    prefs.setText(key, token);
    prefs.setText(placeKey, inFile);
}

QCoro::Task<> TokenVault::remove() {
    ++signOuts;
    auto &prefs = platform::preferences();
    prefs.remove(key);
    // Recorded before the keychain is asked, and kept: whatever the keychain does now or later (a
    // late write of an old token), the next start reads no token and asks the keychain nothing.
    prefs.setText(placeKey, nowhere);
    if (const std::shared_ptr<Keychain> kc = keychain()) {
        auto *call = new Call;
        kc->remove([call](Keychain::Result r) { call->end(r, {}); });
        co_await waitFor(call);
    }
}

#include "TokenVault.moc"
