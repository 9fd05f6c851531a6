#pragma once
// The API client's transport: requests to the API base URL, the two network managers (the poll's own
// and the one of every other request) and letting them go, sending with a time limit and the four
// Korean network messages, reading an answer's body, and the text of a refusal.

#include "CoreExport.h"
#include "models/Json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

using namespace std::chrono_literals;

class CORE_EXPORT ApiTransport : public QObject {
    Q_OBJECT
public:
    ApiTransport();

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Answer {
        int status = 0;
        QByteArray body;
    };

    // A request to the API base URL followed by `pathAndQuery`, carrying `headers` (the session's, or
    // none).
    QNetworkRequest request(const QString &pathAndQuery, const Headers &headers = {}) const;
    // The network manager of every request but the poll. Like the poll's, it is made afresh after a
    // request of it failed for network trouble and when the system reports a change of network.
    QNetworkAccessManager &network();
    // The poll's own network manager, made afresh after a failed poll or a change of network.
    QNetworkAccessManager &pollNetwork();
    void dropPollConnection();
    // Both managers go (each once the requests still out on it have ended): the next requests connect
    // afresh instead of riding a pooled connection that a change of network may have left dead.
    void dropConnections();

    // Waits at most `wait` for a started request and gives its answer; network trouble throws
    // NoNetwork and lets the request's network manager go. A request whose limit passed is aborted,
    // so that its connection is freed.
    QCoro::Task<Answer> _send(QNetworkReply *reply, std::chrono::milliseconds wait = 12s);
    QCoro::Task<Answer> _sendUpload(QNetworkRequest request, QHttpMultiPart *multipart);
    // A GET without the session, waited for at most `limit`.
    QCoro::Task<Answer> fetch(QString pathAndQuery, std::chrono::milliseconds limit);

    // The body as JSON; an empty object when it is not a JSON object.
    static json::Document _json(const QByteArray &body);
    static QString _reason(const json::Object &answer, int status);
    // The refusal text; a 401 or 403 to a request sent with the token `sentWith` is said first
    // (`sessionRefused`: the session signs out when that token is still its own).
    QString _detail(const json::Object &answer, int status, const QString &sentWith);

Q_SIGNALS:
    // A request sent with the token `sentWith` was answered 401 or 403 (told by `_detail`).
    void sessionRefused(const QString &sentWith);
    // A new network manager for the polls was made.
    void pollNetworkMade(QNetworkAccessManager *network);
    // A new network manager for the other requests was made.
    void networkMade(QNetworkAccessManager *network);

private:
    // Lets `manager` go when it is one of ours (network trouble on one of its connections).
    void _dropNetwork(QNetworkAccessManager *manager);
    static void _retire(QNetworkAccessManager *old);

    QNetworkAccessManager *_network = nullptr;
    QNetworkAccessManager *_pollNetwork = nullptr;
};
