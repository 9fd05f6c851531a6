#pragma once
// Where the session token is kept between runs. Its home is the system keychain; where the keychain
// fails or does not answer within `limitMs`, the token goes to the preferences store under
// "rada.token" (an owner-only file) instead. The preferences record under "rada.token_place" which
// store holds the current token ("keychain" or "file"; "none" after a sign-out), and only that
// store is believed: a copy left behind in the other one (a keychain
// that stalled during a sign-out, a clear copy from a time without a keychain) never comes back. A sign-out is never
// undone and the newest token always wins, whatever the keychain did in between.
//
// Every keychain call has the time limit, so start-up and sign-in never hang on a keyring waiting
// for an unlock prompt. A keychain that answers after the limit at start-up still hands its token
// over (see `read`), so a slow keyring does not sign the owner out.

#include "CoreExport.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The system keychain, one entry for the token. Each call starts one job and calls `done` once when
// the job ends, which may be long after (or, with a stuck keyring, never).
class CORE_EXPORT Keychain {
public:
    enum class Result { ok, notFound, failed };
    virtual ~Keychain();
    virtual void read(std::function<void(Result, QString)> done) = 0;
    virtual void write(const QString &token, std::function<void(Result)> done) = 0;
    virtual void remove(std::function<void(Result)> done) = 0;
};

class CORE_EXPORT TokenVault {
public:
    static inline const QString key = QStringLiteral("rada.token");
    static inline const QString placeKey = QStringLiteral("rada.token_place");

    struct Found {
        QString token;
        // The keychain holds the session (as recorded) but failed or did not answer within the
        // limit: a locked keyring. The token is then empty.
        bool locked = false;
        // The keychain has not answered yet: its answer goes to `late` when it comes.
        bool asking = false;
    };
    // What the keychain answered after the limit (a result, and the token when it gave one).
    using Late = std::function<void(Keychain::Result, QString)>;
    // The stored token, or the empty text. When the keychain holds it and fails or does not answer
    // within the limit, this gives the empty text marked `locked` at once and hands the keychain's
    // answer to `late` when it comes afterwards, whatever it is (the question is then no longer out). When the store
    // recorded nothing at all (a first start, a start after a sign-out, the store of an older version that did not
    // record the place), this gives the empty text at once without waiting: the keychain is asked `unrecordedDelayMs`
    // later, once the first screen is up, and a token it still holds goes to `late` (and its place is recorded from
    // then on). Failures of the preferences store propagate.
    static QCoro::Task<Found> read(Late late = {});
    // Asks the keychain for the token once more, without a limit (a locked keyring answers when it
    // is unlocked); `done` learns its answer (failed when there is no keychain).
    static void ask(std::function<void(Keychain::Result, QString)> done);
    // Stores the token. A write that resumes after a sign-out (`remove`) began writes nothing, and a
    // keychain that took the token after that is told to forget it again: a sign-out is never undone.
    static QCoro::Task<> write(QString token);
    static QCoro::Task<> remove();

    // The keychain in use: the system's unless one was set. Null means none at all (the file only);
    // tests set null or a fake so that nothing depends on a keychain being present.
    static std::shared_ptr<Keychain> keychain();
    static void setKeychain(std::shared_ptr<Keychain> keychain);
    // How long one keychain call may take before it counts as unavailable.
    static inline int limitMs = 3000;
    // How long the question to the keychain waits when nothing was recorded (loading the keychain's
    // libraries and its first call cost the first frame some 20 ms otherwise).
    static inline int unrecordedDelayMs = 300;
};
