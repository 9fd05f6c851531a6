#pragma once
// The demo service as a child process on 127.0.0.1 for the watcher's chaos test and benchmark: start
// it, read its address, place orders and inject faults through its loopback admin endpoints.

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>

class DemoServiceProcess {
public:
    DemoServiceProcess() = default;
    ~DemoServiceProcess();

    // Starts `tolvane-demo-service` from the directory of this executable with --port 0 --db :memory:
    // and the extra flags, and waits for its address. Gives the error text, or the empty text.
    QString start(const QStringList &extraFlags);
    QString baseUrl() const { return _baseUrl; }
    bool running() const { return _process.state() == QProcess::Running; }

    // POST /admin/orders with {"count": n}: the new order ids.
    QCoro::Task<QList<qint64>> placeOrders(int count);
    // POST /admin/faults with the given settings (an empty object lifts every fault).
    QCoro::Task<> setFaults(QJsonObject faults);
    // A test control without a body (DELETE /admin/orders, POST /admin/sessions/revoke): its answer.
    QCoro::Task<QJsonObject> admin(QByteArray verb, QString path);
    // GET on the API with a bearer token, for checks: the answer object (empty on failure).
    QCoro::Task<QJsonObject> get(QString pathAndQuery, QString token);

private:
    QCoro::Task<QJsonObject> _call(QByteArray verb, QString path, QByteArray body, QString token);

    QProcess _process;
    QString _baseUrl;
    // Its own connections: the admin calls never wait behind requests that the faults hold up.
    QNetworkAccessManager _network;
};
