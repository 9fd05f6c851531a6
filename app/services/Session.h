#pragma once
// The API client's session: the token and the signed-in mart's name and account, kept in the
// keychain and the preferences; restoring them at start (and again when a locked keychain answers
// late), signing in, renewing, signing out, and the signals that tell of it.

#include "ApiTransport.h"
#include "CoreExport.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>

class StoredCopies;
class QTimer;

class CORE_EXPORT Session : public QObject {
    Q_OBJECT
public:
    // The session asks and is refused through `transport`; a sign-out lets `copies` go.
    Session(ApiTransport &transport, StoredCopies &copies);

    // The session's token (empty when signed out) and the signed-in mart's name.
    const QString &token() const { return _token; }
    const QString &martName() const { return _martName; }
    bool signedIn() const { return !_token.isEmpty(); }
    // What names the signed-in account for what this computer remembers of it (the orders announced
    // and printed): the sign-in id, stored with the session. It does not change when the mart is
    // renamed, and two marts of one name keep apart. A session stored before the id was kept goes on
    // under the mart's name as it was then (frozen), until the owner signs in again; without either,
    // the mart's name.
    QString account() const { return _account.isEmpty() ? _martName : _account; }
    static inline const QString accountKey = QStringLiteral("rada.account");
    static inline const QString martNameKey = QStringLiteral("rada.mart_name");
    // The session's token lives in the keychain, and the keychain did not give it at start (a locked
    // keyring, a secret service that does not answer): nothing can be sent until it does. The
    // keychain is asked again every `keychainRetryMs`; its token restores the session
    // (`restoredLate`), its answer that there is none signs out.
    bool keychainLocked() const { return _keychainLocked; }
    static inline const QString keychainLockedLine =
        QStringLiteral("키체인이 잠겨 있어 주문을 받을 수 없어요. 잠금을 풀어 주세요.");
    // {Authorization: "Bearer {token}"}, built from the current token.
    ApiTransport::Headers headers() const;
    // Raised by every sign-out: an answer that lands after one belongs to a session that is gone.
    quint64 signOuts() const { return _signOuts; }

    QCoro::Task<> restore();
    QCoro::Task<> login(QString id, QString password);
    QCoro::Task<> refresh();
    QCoro::Task<> logout();
    // After a poll was refused with the session `sentWith`: renews the session once. True when a new
    // token was kept (or another renewal kept one meanwhile). A renewal refused with 401 or 403, or
    // answered without a token, signs out as a refused operation does. Network trouble throws
    // NoNetwork and changes nothing.
    QCoro::Task<bool> renewAfterRefusal(QString sentWith);
    // The session `sentWith` was refused: the client signs out when it is still the current one
    // (`sessionEnded`, then `signedOutByServer`). Nothing when the session is another one by now.
    void signOutRefused(const QString &sentWith);

Q_SIGNALS:
    void sessionBegan();
    void sessionEnded();
    void restoredLate();
    void keychainLockedChanged(bool locked);
    void signedOutByServer();

private:
    friend class RadaApiProbe; // the tests' access (tests/support/RadaApiProbe.h)

    // Keeps a session (fields, then stores); false when a sign-out or another session came while it
    // was being stored (nothing more is written then).
    QCoro::Task<bool> _keep(QString newToken, QString newName, std::optional<QString> account = std::nullopt);
    enum class Renewal { kept, refused, noToken, unchanged };
    QCoro::Task<Renewal> _renew(QString sentWith);
    void _signOutRefused();
    void _setKeychainLocked(bool locked);
    void _askKeychain();
    void _restoredFromKeychain(const QString &found);
    void _readAccount(bool hasSession);

    ApiTransport &_transport;
    StoredCopies &_copies;
    bool _keychainLocked = false;
    QElapsedTimer _keychainAsked; // valid while a question to the keychain is out
    QTimer *_keychainTimer = nullptr;
    quint64 _sessionChanges = 0; // raised by restore, every kept session and every sign-out
    quint64 _signOuts = 0;       // raised by every sign-out
    QString _token;
    QString _martName;
    QString _account;
    static inline int keychainRetryMs = 10000;
};
