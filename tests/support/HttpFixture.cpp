/*
 * Runs a small scripted HTTP server on the loopback address, so that client code can be tested
 * over real sockets. Bytes from a connection collect in a buffer of its own until a whole request
 * is there; the request is then stored, announced by requestReceived and answered by the matching
 * script or the fallback reply. A reply can also be late, silent or cut off, to exercise a
 * client's error handling. Call useTls before taking baseUrl or port, since it replaces the server
 * and may change the port.
 */
#include "HttpFixture.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

HttpFixture::HttpFixture(QObject *parent) : QObject(parent) {
    _server = new QTcpServer(this);
    // Port 0 lets the system pick a free port, so fixtures running side by side do not collide.
    if (!_server->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpFixture: cannot listen on 127.0.0.1");
    _drainConnections();
}

HttpFixture::~HttpFixture() = default;

// Both signals lead to the same loop, which empties the queue; whichever comes second finds
// nothing left and does no harm.
void HttpFixture::_drainConnections() {
    auto drain = [this] {
        while (auto *s = _server->nextPendingConnection())
            _accept(s);
    };
    connect(_server, &QTcpServer::newConnection, this, drain);
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, drain);
}

void HttpFixture::useTls() {
    // The old server must be deleted before its port can be bound again. Sockets it handed out are
    // its children and go with it.
    const quint16 keep = _server->serverPort();
    delete _server;
    auto *tls = new QSslServer(this);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QFile cert(QStringLiteral(TOLVANE_TEST_TLS_DIR "/test-cert.pem"));
    QFile key(QStringLiteral(TOLVANE_TEST_TLS_DIR "/test-key.pem"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("HttpFixture: test certificate missing");
    conf.setLocalCertificate(QSslCertificate(cert.readAll()));
    conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    tls->setSslConfiguration(conf);
    // Tries the old port first and falls back to any free one; it is fatal only when both fail.
    if (!tls->listen(QHostAddress::LocalHost, keep) && !tls->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpFixture: cannot listen for TLS");
    _server = tls;
    _tls = true;
    // The signal connections went with the old server, so the new one has to be wired up again.
    _drainConnections();
}

QString HttpFixture::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(_tls ? "https" : "http").arg(_server->serverPort());
}

quint16 HttpFixture::port() const { return _server->serverPort(); }

void HttpFixture::on(const QByteArray &method, const QString &path, Handler handler) {
    // Newest first, and _answer takes the first match: a second script for the same method and
    // path overrides the first.
    _scripts.prepend({method, path, std::move(handler)});
}

void HttpFixture::on(const QByteArray &method, const QString &path, HttpReply reply) {
    on(method, path, [reply](const HttpRequest &) { return reply; });
}

void HttpFixture::otherwise(HttpReply reply) { _otherwise = reply; }

QList<HttpRequest> HttpFixture::requestsTo(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const auto &r : requests)
        if (r.method == method && r.path() == path)
            out << r;
    return out;
}

// Binds a free port and lets it go again, giving a number on which nothing listens, for tests of
// refused connections.
quint16 HttpFixture::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpFixture::_accept(QTcpSocket *socket) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        _buffers.remove(socket);
        socket->deleteLater();
    });
    // Data may have arrived before readyRead was connected; without this check that request would
    // wait for more bytes.
    if (socket->bytesAvailable())
        _read(socket);
}

// TCP may split a request or deliver several at once. Nothing leaves the buffer until a request is
// complete, so an early return just waits and the next call parses again from the start.
void HttpFixture::_read(QTcpSocket *socket) {
    _buffers[socket] += socket->readAll();
    for (;;) {
        // An answer that drops the connection forgets the socket's buffer: look it up each time.
        const auto found = _buffers.find(socket);
        if (found == _buffers.end())
            return;
        QByteArray &buf = *found;
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequest req;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        qsizetype bodyStart = end + 4;
        if (req.header("transfer-encoding").toLower() == "chunked") {
            QByteArray body;
            qsizetype at = bodyStart;
            for (;;) {
                const qsizetype lineEnd = buf.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return;
                bool ok = false;
                const qsizetype size = buf.mid(at, lineEnd - at).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return;
                // Waits for the chunk's data and its closing line break. For
                // "5\r\nhello\r\n0\r\n\r\n", `at` moves from 0 to 10 after the first chunk and to
                // 15 after the zero chunk that ends the body.
                if (buf.size() < lineEnd + 2 + size + 2)
                    return;
                body += buf.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
                if (size == 0)
                    break;
            }
            req.body = body;
            buf.remove(0, at);
        } else {
            // toLongLong gives 0 for text that is not a number, which makes the body empty.
            const qsizetype length = req.header("content-length").toLongLong();
            if (buf.size() < bodyStart + length)
                return;
            req.body = buf.mid(bodyStart, length);
            buf.remove(0, bodyStart + length);
        }
        // Stored before the signal and the handler run, so both can already find it in `requests`.
        requests << req;
        Q_EMIT requestReceived();
        _answer(socket, req);
    }
}

void HttpFixture::_answer(QTcpSocket *socket, const HttpRequest &request) {
    HttpReply reply = _otherwise;
    for (const auto &s : _scripts)
        if (s.method == request.method && s.path == request.path()) {
            // The handler runs at once, even when its reply is delayed.
            reply = s.handler(request);
            break;
        }
    // Becomes null when the socket is deleted, so a late reply to a client that has left does
    // nothing.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply] {
        if (!guard)
            return;
        QTcpSocket *socket = guard;
        switch (reply.mode) {
        case HttpReply::Mode::silent:
            // The connection stays open without an answer, so the client has to time out.
            return;
        case HttpReply::Mode::closeAtOnce:
            socket->abort();
            return;
        case HttpReply::Mode::dropMid: {
            // Promises 5000 body bytes but sends 11, so the client sees a good status and then a
            // broken body.
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                    "Content-Length: 5000\r\n\r\n{\"items\": [";
            socket->write(head);
            socket->flush();
            // The pause lets the client receive the head before the connection is cut.
            QTimer::singleShot(50, socket, [guard] {
                if (guard)
                    guard->abort();
            });
            return;
        }
        case HttpReply::Mode::answer:
            break;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        // The length counts bytes, not characters. The connection is left open, so the client may
        // send its next request on it.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        out += reply.body;
        socket->write(out);
        socket->flush();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}
