/*
 * Passes each call on to the keychain object that `_real` makes at first use. When there is none,
 * `done` runs before the method returns, with `Result::failed`, and for a read with an empty text.
 */
#include "LazyKeychain.h"

LazyKeychain::LazyKeychain(QStringList folders)
    : _real(QStringLiteral("AppKeychain"), "tolvaneNewKeychain", std::move(folders)) {}

void LazyKeychain::read(std::function<void(Result, QString)> done) {
    if (Keychain *real = _real.get())
        real->read(std::move(done));
    else
        done(Result::failed, {});
}

void LazyKeychain::write(const QString &token, std::function<void(Result)> done) {
    if (Keychain *real = _real.get())
        real->write(token, std::move(done));
    else
        done(Result::failed);
}

void LazyKeychain::remove(std::function<void(Result)> done) {
    if (Keychain *real = _real.get())
        real->remove(std::move(done));
    else
        done(Result::failed);
}
