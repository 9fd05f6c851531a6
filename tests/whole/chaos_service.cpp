/*
 * Runs the demo service as a child process and talks to it over HTTP with JSON bodies. The launch
 * blocks until the child prints its address, which becomes the prefix of each request path, so it
 * has to succeed before the first request. The request methods are coroutines that all go through
 * one helper, which throws std::runtime_error on a timeout or a failed reply, so callers get
 * either an answer or an exception.
 */
#include "chaos_service.h"

#include "services/ReplyWait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <stdexcept>

// Blocks for at most about 7 seconds: 5000 ms for a polite end, then 2000 ms after the kill.
DemoServiceProcess::~DemoServiceProcess() {
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }
}

QString DemoServiceProcess::start(const QStringList &extraFlags) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane-demo-service");
    _process.setProgram(program);
    _process.setArguments(
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), QStringLiteral(":memory:")} +
        extraFlags);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start();
    if (!_process.waitForStarted(10000))
        return QStringLiteral("cannot start %1: %2").arg(program, _process.errorString());
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // The line may arrive in pieces, so output is gathered until a newline; a child that exits
    // early ends the wait before the 20 seconds are up.
    while (!out.contains('\n') && clock.elapsed() < 20000 && _process.state() == QProcess::Running) {
        _process.waitForReadyRead(500);
        out += _process.readAll();
    }
    const auto match = QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)"))
                           .match(QString::fromUtf8(out.left(out.indexOf('\n'))));
    if (!match.hasMatch())
        return QStringLiteral("the demo service did not say where it listens: %1").arg(QString::fromUtf8(out));
    _baseUrl = match.captured(1);
    // Keep reading its output so that the pipe never fills.
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_network, [this] { _process.readAll(); });
    return {};
}

// The parameters are taken by value because the coroutine outlives the caller's temporaries while
// it is suspended. An HTTP status of 400 or above also counts as an error and throws; a body that
// is not a JSON object gives an empty one.
QCoro::Task<QJsonObject> DemoServiceProcess::_call(QByteArray verb, QString path, QByteArray body, QString token) {
    QNetworkRequest request(QUrl(_baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = _network.sendCustomRequest(request, verb, body);
    const auto outcome = co_await finishedWithin(reply, std::chrono::milliseconds(10000));
    if (outcome != finishedWithin::Outcome::finished)
        throw std::runtime_error("the demo service did not answer " + path.toStdString());
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error("the demo service failed " + path.toStdString() + ": " +
                                 reply->errorString().toStdString());
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

QCoro::Task<QList<qint64>> DemoServiceProcess::placeOrders(int count) {
    QJsonObject request;
    request.insert(QStringLiteral("count"), count);
    const QJsonObject answer =
        co_await _call("POST", QStringLiteral("/admin/orders"), QJsonDocument(request).toJson(), {});
    QList<qint64> ids;
    // An answer of {"ids":[7,8]} gives 7 and 8; without such an array the list stays empty.
    for (const QJsonValue &v : answer.value(QStringLiteral("ids")).toArray())
        ids << v.toInteger();
    co_return ids;
}

QCoro::Task<> DemoServiceProcess::setFaults(QJsonObject faults) {
    co_await _call("POST", QStringLiteral("/admin/faults"), QJsonDocument(faults).toJson(), {});
}

QCoro::Task<QJsonObject> DemoServiceProcess::admin(QByteArray verb, QString path) {
    co_return co_await _call(verb, path, {}, {});
}

QCoro::Task<QJsonObject> DemoServiceProcess::get(QString pathAndQuery, QString token) {
    co_return co_await _call("GET", pathAndQuery, {}, token);
}
