#pragma once
// The system keychain through QtKeychain (the Secret Service, KWallet, the macOS keychain, the
// Windows credential store), in a library of its own (AppKeychain) that the program loads when it
// first asks the keychain (LazyKeychain): a start that shows the sign-in screen never does before its
// first frame. Each call starts one job, which deletes itself when it ends.

#include "services/TokenVault.h"

#include <QtCore/qglobal.h>

#if defined(APP_KEYCHAIN_LIBRARY)
#define APP_KEYCHAIN_EXPORT Q_DECL_EXPORT
#else
#define APP_KEYCHAIN_EXPORT Q_DECL_IMPORT
#endif

class APP_KEYCHAIN_EXPORT SystemKeychain final : public Keychain {
public:
    void read(std::function<void(Result, QString)> done) override;
    void write(const QString &token, std::function<void(Result)> done) override;
    void remove(std::function<void(Result)> done) override;
};

// The library's entry for LazyKeychain: a new SystemKeychain, owned by the caller.
extern "C" APP_KEYCHAIN_EXPORT Keychain *tolvaneNewKeychain();
