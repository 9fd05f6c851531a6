#pragma once
// The one client of the delivery service's API: the signed-in state and its storage, the transport
// with its time limits and Korean failure messages, the cached answers, and every server operation.

#include "CoreExport.h"
#include "models/Mart.h"
#include "models/Order.h"
#include "models/Product.h"
#include "models/Stats.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

using namespace std::chrono_literals;

class CORE_EXPORT RadaApi : public QObject {
    Q_OBJECT
public:
    static RadaApi &i();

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
    // The session's token lives in the keychain, and the keychain did not give it at start (a locked
    // keyring, a secret service that does not answer): nothing can be sent until it does. The
    // keychain is asked again every `keychainRetryMs`; its token restores the session
    // (`restoredLate`), its answer that there is none signs out.
    bool keychainLocked() const { return _keychainLocked; }
    static inline const QString keychainLockedLine =
        QStringLiteral("키체인이 잠겨 있어 주문을 받을 수 없어요. 잠금을 풀어 주세요.");
    // {Authorization: "Bearer {token}"}, built from the current token.
    QList<QPair<QByteArray, QByteArray>> headers() const;

    QCoro::Task<> restore();
    QCoro::Task<> login(QString id, QString password);
    QCoro::Task<> refresh();
    QCoro::Task<> logout();
    // After a poll was refused with the session `sentWith`: renews the session once. True when a new
    // token was kept (or another renewal kept one meanwhile). A renewal refused with 401 or 403, or
    // answered without a token, signs out as a refused operation does. Network trouble throws
    // NoNetwork and changes nothing.
    QCoro::Task<bool> renewAfterRefusal(QString sentWith);
    // The session `sentWith` was refused again right after a renewal kept it: a renewal does not
    // cure it (a suspended mart), so the client signs out as after a refused renewal. Nothing when
    // the session is another one by now.
    void signOutRefused(const QString &sentWith);

    // --- orders
    // The new-order poll, GET "/marts/me/orders/watch?since={since}", with its own time limit, on a
    // connection of its own (`pollNetwork`): the answer object. Network trouble throws NoNetwork and
    // drops that connection, so that the next poll connects afresh (a pooled HTTP/2 connection left
    // dead by a change of network would otherwise carry every poll until the system gives it up);
    // 401 and 403 throw SessionRefused, without signing out; any other status but 200 throws
    // Refused; a body that is not a JSON object throws BadAnswer.
    QCoro::Task<json::Document> watch(qint64 since, std::chrono::milliseconds limit);
    QCoro::Task<OrderPage> orders();
    // An older page of the list: the orders before `beforeId` (`OrderPage::nextBeforeId` of the page
    // before it). Neither stored as the copy for use offline nor said as `ordersListed`.
    QCoro::Task<OrderPage> ordersBefore(qint64 beforeId);
    std::optional<QPair<QDateTime, OrderPage>> cachedOrders();
    QCoro::Task<RadaOrder> setStatus(RadaOrder order, OrderStatus status, QString reason = {});
    QCoro::Task<QSet<int>> setPicked(qint64 orderId, QSet<int> picked);
    QCoro::Task<std::optional<CourierSpot>> courierSpot(qint64 orderId);

    // --- products
    QCoro::Task<QList<MartProduct>> products();
    std::optional<QPair<QDateTime, QList<MartProduct>>> cachedProducts();
    QCoro::Task<MartProduct> addProduct(MartProduct product);
    QCoro::Task<MartProduct> saveProduct(MartProduct product);
    QCoro::Task<> deleteProduct(qint64 productId);
    QCoro::Task<MartProduct> setSale(qint64 productId, std::optional<QDateTime> end, qint64 price);
    QCoro::Task<MartProduct> uploadProductPhoto(qint64 productId, QString filePath);

    // --- mart
    QCoro::Task<MartInfo> me();
    QCoro::Task<MartSettings> settings();
    QCoro::Task<MartSettings> saveSettings(MartSettings settings);

    // --- statistics
    QCoro::Task<OrderStats> stats(int year);
    QCoro::Task<MonthDays> statsDays(int year, int month);

    // A GET of the API base URL followed by `pathAndQuery`, sent without the session and waited for
    // at most `limit` (the update check's question): its answer. Network trouble throws NoNetwork.
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Answer> fetch(QString pathAndQuery, std::chrono::milliseconds limit);
    // Both network managers go (each once the requests still out on it have ended): the next requests
    // connect afresh instead of riding a pooled connection that a change of network may have left dead.
    void dropConnections();

    static inline const QString cachePrefix = QStringLiteral("rada.cache.");
    static inline const QString martNameKey = QStringLiteral("rada.mart_name");

Q_SIGNALS:
    // The session's changes, which the app root (pages) and the watcher follow:
    // a sign-in succeeded;
    void sessionBegan();
    // the session ended, by the owner's sign-out or by the server's refusal (the fields are empty
    // by then; the stored keys may still be going);
    void sessionEnded();
    // the keychain answered after `restore` had given up on it, and its session is now restored
    // (nothing signed in or out in between).
    void restoredLate();
    void keychainLockedChanged(bool locked);
    // The server refused the session and the client signed out by itself (the owner did not).
    void signedOutByServer();
    // A read of the order list (the screen's, the watcher's): the orders it brought. Not said for an
    // answer that lands after a sign-out.
    void ordersListed(const QList<RadaOrder> &orders);
    // A new network manager for the polls was made (tests follow the polls through it).
    void pollNetworkMade(QNetworkAccessManager *network);
    // A new network manager for the other requests was made.
    void networkMade(QNetworkAccessManager *network);

private:
    friend class RadaApiProbe; // the tests' access (tests/support/RadaApiProbe.h)

    // --- transport
    // Waits at most `wait` for a started request and gives its answer; network trouble throws
    // NoNetwork. A request whose limit passed is aborted, so that its connection is freed.
    static QCoro::Task<Answer> _send(QNetworkReply *reply, std::chrono::milliseconds wait = 12s);
    QCoro::Task<Answer> _sendUpload(QNetworkRequest request, QHttpMultiPart *multipart);
    // The body as JSON; an empty object when it is not a JSON object.
    static json::Document _json(const QByteArray &body);
    static QString _reason(const json::Object &answer, int status);
    // The refusal text; a 401 or 403 to a request sent with the current token (`sentWith`) also signs
    // out (`sessionEnded`, then `signedOutByServer`).
    QString _detail(const json::Object &answer, int status, const QString &sentWith);
    void _cache(const QString &name, const json::Document &answer);
    // A stored answer: when it was stored, and the stored entry whose `v` is the answer object.
    struct Stored {
        QDateTime at;
        json::Document entry;
        json::Object answer() const { return entry.object().value(QLatin1StringView("v")).toObject(); }
    };
    std::optional<Stored> cached(const QString &name);
    static json::Object _item(const json::Object &answer);

    // A request to the API base URL followed by `pathAndQuery`.
    QNetworkRequest request(const QString &pathAndQuery, bool withSession = true) const;
    // The network manager of every request but the poll. Like the poll's, it is made afresh after a
    // request of it failed for network trouble and when the system reports a change of network.
    QNetworkAccessManager &network();
    // The poll's own network manager, made afresh after a failed poll or a change of network.
    QNetworkAccessManager &pollNetwork();
    void dropPollConnection();

    RadaApi();
    // The operation pattern: send, decode, 200 gives the answer, anything else fails with _detail.
    QCoro::Task<json::Document> _call(QByteArray verb, QString pathAndQuery, std::optional<QByteArray> body = {});
    // Keeps a session (fields, then stores); false when a sign-out or another session came while it
    // was being stored (nothing more is written then).
    QCoro::Task<bool> _keep(QString newToken, QString newName, std::optional<QString> account = std::nullopt);
    // Lets `manager` go when it is one of ours (network trouble on one of its connections).
    void _dropNetwork(QNetworkAccessManager *manager);
    static void _retire(QNetworkAccessManager *old);
    enum class Renewal { kept, refused, noToken, unchanged };
    QCoro::Task<Renewal> _renew(QString sentWith);
    void _signOutRefused();
    void _setKeychainLocked(bool locked);
    void _askKeychain();
    void _restoredFromKeychain(const QString &found);
    void _readAccount(bool hasSession);

    QNetworkAccessManager *_network = nullptr;
    QNetworkAccessManager *_pollNetwork = nullptr;
    bool _keychainLocked = false;
    QElapsedTimer _keychainAsked; // valid while a question to the keychain is out
    class QTimer *_keychainTimer = nullptr;
    quint64 _sessionChanges = 0; // raised by restore, every kept session and every sign-out
    quint64 _signOuts = 0;       // raised by every sign-out
    QString _token;
    QString _martName;
    QString _account;
    static inline int keychainRetryMs = 10000;
};
