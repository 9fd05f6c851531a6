#pragma once
// The system keychain, loaded when it is first asked (the keychain library, AppKeychain: QtKeychain
// and what it stands on), from the folder of the program's own libraries. A start with nothing
// stored asks it only after the first screen is up. When the library cannot be loaded, every call
// fails: the token is then kept in the preferences store, as with a keychain that does not work.

#include "CoreExport.h"
#include "services/OwnLibraries.h"
#include "services/TokenVault.h"

#include <QStringList>

class CORE_EXPORT LazyKeychain final : public Keychain {
public:
    // `folders`: where to look for the library, in order (empty: the program's own folders).
    explicit LazyKeychain(QStringList folders = {});
    void read(std::function<void(Result, QString)> done) override;
    void write(const QString &token, std::function<void(Result)> done) override;
    void remove(std::function<void(Result)> done) override;

    // Whether the library was loaded (it is tried at the first call, once).
    bool loaded() const { return _real.loaded(); }

private:
    ownLibraries::OnFirstUse<Keychain> _real;
};
