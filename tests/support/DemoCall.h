#pragma once
// A request of a whole-program test to the demo service (its admin routes or its API), waited for
// at most 6 seconds while the event loop runs; the answer as a JSON object, empty when none came.

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrl>

inline QJsonObject demoCall(QNetworkAccessManager &network, const QString &url, const QByteArray &verb,
                            const QByteArray &body = {}, const QString &token = {}) {
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    r.setTransferTimeout(5000);
    QNetworkReply *reply = network.sendCustomRequest(r, verb, body);
    QDeadlineTimer deadline(6000);
    while (!reply->isFinished() && !deadline.hasExpired())
        QTest::qWait(10);
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Accepts every order of the demo mart that waits in status "new" (the seeded ones among them), so
// that a program started afterwards finds no order waiting to be accepted. The number accepted.
inline int acceptWaitingOrders(QNetworkAccessManager &network, const QString &api, const QString &token) {
    const QJsonObject page = demoCall(network, api + QStringLiteral("/marts/me/orders?limit=200"), "GET", {}, token);
    int accepted = 0;
    for (const QJsonValue &v : page.value(QStringLiteral("items")).toArray()) {
        const QJsonObject order = v.toObject();
        if (order.value(QStringLiteral("status")).toString() != QStringLiteral("new"))
            continue;
        const QString path = QStringLiteral("/marts/me/orders/%1").arg(order.value(QStringLiteral("id")).toInteger());
        demoCall(network, api + path, "PATCH", R"({"status":"accepted","reason":""})", token);
        ++accepted;
    }
    return accepted;
}
