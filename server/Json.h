#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// A refusal raised by a handler: the status and the Korean text sent as the answer's `detail`.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString &detail);
    int status;
    QString detail;
};

namespace json {

void send(httplib::Response &res, const QJsonObject &body, int status = 200);
void sendError(httplib::Response &res, int status, const QString &detail);

// The request body as a JSON object; 400 when it is not one.
QJsonObject body(const httplib::Request &req);

// Members of a request body. Missing or null gives none; a present member of the wrong type is a 400.
std::optional<std::int64_t> integer(const QJsonObject &o, const char *key, std::int64_t min = INT64_MIN,
                                    std::int64_t max = INT64_MAX);
std::optional<bool> flag(const QJsonObject &o, const char *key);
std::optional<QString> text(const QJsonObject &o, const char *key);

// A decimal query parameter; missing gives the fallback, anything but an integer is a 400.
std::int64_t param(const httplib::Request &req, const char *name, std::int64_t fallback);
double realParam(const httplib::Request &req, const char *name);

// The path's first capture as a positive id; 404 otherwise.
std::int64_t pathId(const httplib::Request &req, const QString &notFound);

QString badValue(const char *key); // "{key} 값이 맞지 않아요."

} // namespace json
