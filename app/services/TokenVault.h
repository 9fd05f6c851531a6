#pragma once
// Where the session token is kept between runs: the system keychain, or, where no keychain service
// answers (a headless machine), the preferences store under "rada.token" (an owner-only file).
// Every keychain call has a time limit; one that stalls or fails marks the keychain unavailable for
// the rest of the run so that start-up and sign-in never hang on it.

#include "AppExport.h"

#include <QCoroTask>
#include <QString>

class APP_EXPORT TokenVault {
public:
    static inline const QString key = QStringLiteral("rada.token");

    // The stored token, or the empty text. Failures of the preferences store propagate.
    static QCoro::Task<QString> read();
    static QCoro::Task<> write(QString token);
    static QCoro::Task<> remove();

    // Tests turn the keychain off so that nothing depends on a keychain being present.
    static void setKeychainEnabled(bool on);
    static bool keychainEnabled();
    // How long one keychain call may take before the keychain counts as unavailable.
    static inline int limitMs = 3000;
};
