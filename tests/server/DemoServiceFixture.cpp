/*
 * Runs the demo service as a child process and talks to it over HTTP on 127.0.0.1. The constructor
 * starts the process and reads the port from its first output line; requests depend on that port,
 * so a start that recorded a failure must be ruled out first. Calls made through get, send and
 * upload carry a bearer token fetched on first use, while login and the /admin calls send none.
 * Replies become an Answer holding status, body, parsed JSON, transport error and elapsed time.
 */
#include "DemoServiceFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>

DemoService::DemoService(const QStringList &flags) {
    _process = std::make_unique<QProcess>();
    // Keeps stderr out of the stream the first line is read from, and lets the failure text quote
    // it separately.
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    _process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    QStringList args{"--port", "0", "--db", ":memory:"};
    // Passing the flag as its own element, as in {"--order-every", "3"}, replaces this default of
    // 0.
    if (!flags.contains("--order-every"))
        args << "--order-every"
             << "0";
    args << flags;
    _process->start(QStringLiteral(TOLVANE_DEMO_SERVICE), args);
    if (!_process->waitForStarted(10000)) {
        _failure = QStringLiteral("cannot start the service: ") + _process->errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Ends on a complete line, after about 20 seconds, or as soon as the process exits, so a crash
    // at start does not use up the whole wait.
    while (!_process->canReadLine() && clock.elapsed() < 20000 && _process->state() == QProcess::Running)
        _process->waitForReadyRead(200);
    if (!_process->canReadLine()) {
        _failure = QStringLiteral("no first line; stderr: ") + QString::fromUtf8(_process->readAllStandardError());
        return;
    }
    _firstLine = QString::fromUtf8(_process->readLine()).chopped(1);
    static const QRegularExpression form(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$"));
    const auto m = form.match(_firstLine);
    if (!m.hasMatch()) {
        _failure = QStringLiteral("unexpected first line: ") + _firstLine;
        return;
    }
    // Gives output after the first line up to half a second to arrive; a quiet service costs that
    // whole wait.
    _process->waitForReadyRead(500);
    _otherOutput = QString::fromUtf8(_process->readAllStandardOutput());
    _port = m.captured(1).toInt();
}

DemoService::~DemoService() { stop(); }

// True if the process was already down or ended within 5 seconds of terminate; false means it had
// to be killed. A repeated call after the process has ended returns true, so the destructor can
// follow an explicit stop.
bool DemoService::stop() {
    if (!_process || _process->state() == QProcess::NotRunning)
        return true;
    _process->terminate();
    if (_process->waitForFinished(5000))
        return true;
    _process->kill();
    _process->waitForFinished(2000);
    return false;
}

QString DemoService::login(const QString &id, const QString &password) {
    const Answer a =
        request("POST", "/marts/auth/login",
                QJsonDocument(QJsonObject{{"login_id", id}, {"login_pw", password}}).toJson().toStdString(), "");
    return a.status == 200 ? a.json.value("token").toString() : QString();
}

QString DemoService::token() {
    // A failed login leaves the token empty, so the next call tries again.
    if (_token.isEmpty())
        _token = login();
    return _token;
}

Answer DemoService::get(const QString &path, int timeoutMs) {
    return request("GET", path, {}, token().toStdString(), timeoutMs);
}

Answer DemoService::send(const std::string &method, const QString &path, const QJsonObject &body) {
    return request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                   token().toStdString());
}

// The clock comes by reference and is read here, after the request argument has been evaluated, so
// the elapsed time covers the whole exchange. Without a response only the time and the error are
// filled in.
static Answer answerOf(const httplib::Result &result, const QElapsedTimer &clock) {
    Answer a;
    a.elapsedMs = clock.elapsed();
    a.error = result.error();
    if (!result)
        return a;
    a.status = result->status;
    a.body = result->body;
    a.contentType = result->get_header_value("Content-Type");
    a.json = jsonOf(a.body);
    return a;
}

Answer DemoService::request(const std::string &method, const QString &path, const std::string &body,
                            const std::string &token, int timeoutMs, const std::string &contentType) {
    httplib::Client client("127.0.0.1", _port);
    client.set_connection_timeout(5);
    client.set_read_timeout(std::chrono::milliseconds(timeoutMs));
    client.set_write_timeout(std::chrono::milliseconds(timeoutMs));
    httplib::Request req;
    req.method = method;
    req.path = path.toStdString();
    if (!token.empty())
        req.headers.emplace("Authorization", "Bearer " + token);
    if (!body.empty()) {
        req.headers.emplace("Content-Type", contentType);
        req.body = body;
    }
    QElapsedTimer clock;
    clock.start();
    return answerOf(client.send(req), clock);
}

Answer DemoService::upload(qint64 productId, const std::string &field, const std::string &fileName,
                           const std::string &bytes) {
    httplib::Client client("127.0.0.1", _port);
    client.set_read_timeout(std::chrono::seconds(30));
    client.set_write_timeout(std::chrono::seconds(30));
    const httplib::Headers headers{{"Authorization", "Bearer " + token().toStdString()}};
    const httplib::MultipartFormDataItems items{{field, bytes, fileName, "application/octet-stream"}};
    QElapsedTimer clock;
    clock.start();
    return answerOf(client.Post(("/marts/me/products/" + std::to_string(productId) + "/photo").c_str(), headers, items),
                    clock);
}

// Pages backwards by id, up to 100 pages of 500, so 50,000 orders at most. A failed page or a
// longer history gives an empty array, never a partial one.
QJsonArray DemoService::allOrders() {
    QJsonArray all;
    qint64 before = 0;
    for (int page = 0; page < 100; ++page) {
        QString path = QStringLiteral("/marts/me/orders?limit=500");
        if (before > 0)
            path += QStringLiteral("&before_id=%1").arg(before);
        const Answer a = get(path);
        if (a.status != 200)
            return {};
        for (const auto &o : a.json.value("items").toArray())
            all.append(o);
        if (!a.json.value("has_more").toBool())
            return all;
        before = a.json.value("next_before_id").toInteger();
    }
    return {};
}

QList<qint64> DemoService::placeOrders(int count) {
    const Answer a =
        request("POST", "/admin/orders", QJsonDocument(QJsonObject{{"count", count}}).toJson().toStdString(), "");
    QList<qint64> ids;
    for (const auto &v : a.json.value("ids").toArray())
        ids << v.toInteger();
    return ids;
}

bool DemoService::setFaults(const QJsonObject &faults) {
    return request("POST", "/admin/faults", QJsonDocument(faults).toJson().toStdString(), "").status == 200;
}

// Counts only precomposed syllables, U+AC00 to U+D7A3; a lone letter such as U+3131 does not
// match.
bool hasHangul(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            return true;
    return false;
}

// Text that is not JSON, or whose top level is not an object, gives an empty object.
QJsonObject jsonOf(const std::string &body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// The pattern demands seconds and a numeric offset, so a trailing "Z" is refused; parsing then
// rejects impossible dates such as 2025-02-30, which fit the pattern.
bool isServiceTime(const QJsonValue &value) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}[+-]\\d{2}:\\d{2}$"));
    return value.isString() && form.match(value.toString()).hasMatch() &&
           QDateTime::fromString(value.toString(), Qt::ISODate).isValid();
}
