#pragma once
// A system keychain of the tests' own, holding one token: each of its three calls can be made to
// answer after a delay, to fail, or to never answer (a keyring waiting on an unlock prompt). A call
// takes effect when it answers, as a real keychain's job does.
//
//   auto keychain = std::make_shared<FakeKeychain>();
//   TokenVault::setKeychain(keychain);
//   keychain->remove.never = true; // the next deletes never answer

#include "services/TokenVault.h"

#include <QTimer>

#include <optional>
#include <vector>

class FakeKeychain final : public Keychain {
public:
    struct Behaviour {
        int delayMs = 0;    // answers after this long
        bool fail = false;  // answers with a failure (and changes nothing)
        bool never = false; // never answers (and changes nothing)
    };

    std::optional<QString> stored; // the token in the keychain, if any
    Behaviour reads, writes, removes;
    int calls = 0;

    // The keyring is unlocked at the computer: reads answer at once from now on, and the reads that
    // waited for it (`never`) are answered now, as a locked keyring answers the jobs waiting on it.
    void unlock() {
        reads = {};
        for (auto &answer : std::exchange(_heldReads, {}))
            QTimer::singleShot(0, &_alive, [answer] { answer(false); });
    }
    int heldReads() const { return int(_heldReads.size()); }

    void read(std::function<void(Result, QString)> done) override {
        auto answer = [this, done](bool fail) {
            if (fail)
                done(Result::failed, {});
            else
                done(stored ? Result::ok : Result::notFound, stored.value_or(QString()));
        };
        if (reads.never)
            _heldReads.push_back(answer);
        later(reads, answer);
    }
    void write(const QString &token, std::function<void(Result)> done) override {
        later(writes, [this, token, done](bool fail) {
            if (!fail)
                stored = token;
            done(fail ? Result::failed : Result::ok);
        });
    }
    void remove(std::function<void(Result)> done) override {
        later(removes, [this, done](bool fail) {
            if (fail) {
                done(Result::failed);
                return;
            }
            const bool had = stored.has_value();
            stored.reset();
            done(had ? Result::ok : Result::notFound);
        });
    }

private:
    void later(const Behaviour &b, std::function<void(bool)> answer) {
        ++calls;
        if (b.never)
            return;
        // Always after the call returned, as QtKeychain's jobs answer; never after the fake is gone.
        QTimer::singleShot(b.delayMs, &_alive, [answer, fail = b.fail] { answer(fail); });
    }

    QObject _alive;
    std::vector<std::function<void(bool)>> _heldReads;
};
