#pragma once
// Test tables write the server's answers as JSON text; this turns one into its object.

#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

inline QJsonObject parse(const QByteArray &text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad JSON in a test table: %s", text.constData());
    return doc.object();
}
