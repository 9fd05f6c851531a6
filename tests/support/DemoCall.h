#pragma once
// A request of a whole-program test to the demo service (its admin routes or its API), waited for
// at most 6 seconds while the event loop runs; the answer as a JSON object, empty when none came.

#include <QDeadlineTimer>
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
