#pragma once
// Test tables write the server's answers as JSON text; this turns one into its object. The parsed
// answer owns its document and stands wherever an object is read, for as long as it lives:
//     const RadaOrder o = RadaOrder::fromJson(parse(R"({"id":7})"));

#include "models/Json.h"

#include <QByteArray>
#include <QtGlobal>

struct ParsedAnswer {
    json::Document doc;
    json::Object object;

    operator const json::Object &() const { return object; }
    json::Value value(QLatin1StringView key) const { return object.value(key); }
};

inline ParsedAnswer parse(const QByteArray &text) {
    std::optional<json::Document> doc = json::Document::parseObject(text);
    if (!doc)
        qFatal("bad JSON in a test table: %s", text.constData());
    const json::Object object = doc->object();
    return ParsedAnswer{std::move(*doc), object};
}
