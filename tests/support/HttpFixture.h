#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 for tests: it records every request and answers each
// with a scripted reply, which may be delayed, never sent, cut off mid-answer or refused. With
// `useTls()` it speaks HTTPS with a self-signed test certificate that clients do not trust.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

struct HttpRequest {
    QByteArray method;
    QByteArray target;                    // path and query as sent, e.g. "/marts/me/orders?limit=200"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QString path() const { return QUrl(QString::fromUtf8(target)).path(); }
    QString query() const { return QUrl(QString::fromUtf8(target)).query(QUrl::FullyEncoded); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body as a JSON object (empty when it is not one).
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct HttpReply {
    enum class Mode {
        answer,     // status, headers and body
        silent,     // read the request and never answer
        dropMid,    // send the status line, headers and part of the body, then reset the connection
        closeAtOnce // close the connection without a byte of answer
    };
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    Mode mode = Mode::answer;

    static HttpReply json(int status, const QByteArray &body) { return {status, body}; }
    static HttpReply withMode(Mode m) {
        HttpReply r;
        r.mode = m;
        return r;
    }
};

class HttpFixture : public QObject {
    Q_OBJECT
public:
    explicit HttpFixture(QObject *parent = nullptr);
    ~HttpFixture() override;

    // Serve HTTPS with the untrusted test certificate (call before the first request).
    void useTls();

    QString baseUrl() const;
    quint16 port() const;

    using Handler = std::function<HttpReply(const HttpRequest &)>;
    // Answer requests of this method and path (query ignored). Later scripts replace earlier ones.
    void on(const QByteArray &method, const QString &path, Handler handler);
    void on(const QByteArray &method, const QString &path, HttpReply reply);
    // The answer for anything not scripted (default: 404 with an empty body).
    void otherwise(HttpReply reply);

    QList<HttpRequest> requests;
    // Requests of one method and path.
    QList<HttpRequest> requestsTo(const QByteArray &method, const QString &path) const;

    // A port on 127.0.0.1 on which nothing listens.
    static quint16 closedPort();

Q_SIGNALS:
    void requestReceived();

private:
    void _drainConnections();
    void _accept(QTcpSocket *socket);
    void _read(QTcpSocket *socket);
    void _answer(QTcpSocket *socket, const HttpRequest &request);

    QTcpServer *_server = nullptr;
    bool _tls = false;
    struct Script {
        QByteArray method;
        QString path;
        Handler handler;
    };
    QList<Script> _scripts;
    HttpReply _otherwise{404, {}};
    QMap<QTcpSocket *, QByteArray> _buffers;
};
