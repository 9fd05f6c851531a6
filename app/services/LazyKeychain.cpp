#include "LazyKeychain.h"

#include "services/OwnLibraries.h"

LazyKeychain::LazyKeychain(QStringList folders) : _folders(std::move(folders)) {}

Keychain *LazyKeychain::_loaded() {
    if (!_tried) {
        _tried = true;
        _real = ownLibraries::made<Keychain>(QStringLiteral("AppKeychain"), "tolvaneNewKeychain", _folders);
    }
    return _real.get();
}

void LazyKeychain::read(std::function<void(Result, QString)> done) {
    if (Keychain *real = _loaded())
        real->read(std::move(done));
    else
        done(Result::failed, {});
}

void LazyKeychain::write(const QString &token, std::function<void(Result)> done) {
    if (Keychain *real = _loaded())
        real->write(token, std::move(done));
    else
        done(Result::failed);
}

void LazyKeychain::remove(std::function<void(Result)> done) {
    if (Keychain *real = _loaded())
        real->remove(std::move(done));
    else
        done(Result::failed);
}
