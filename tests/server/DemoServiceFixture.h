#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include <memory>
#include <string>

// One running tolvane-demo-service child process (on a free port, with an in-memory store unless
// the flags say otherwise) and a small HTTP client for it.
struct Answer {
    int status = 0; // 0 when no answer came
    httplib::Error error = httplib::Error::Success;
    std::string body;
    std::string contentType;
    QJsonObject json; // the body as a JSON object (empty when it is not one)
    qint64 elapsedMs = 0;

    QString detail() const { return json.value("detail").toString(); }
};

class DemoService final {
public:
    explicit DemoService(const QStringList &flags = {});
    ~DemoService();
    DemoService(const DemoService &) = delete;
    DemoService &operator=(const DemoService &) = delete;

    bool started() const { return _port > 0; }
    QString failure() const { return _failure; } // why it did not start
    int port() const { return _port; }
    QString firstLine() const { return _firstLine; }
    QString otherOutput() const { return _otherOutput; }
    bool running() const { return _process && _process->state() == QProcess::Running; }
    // Asks the service to end (SIGTERM) and waits; true when it ended by itself within 5 s.
    bool stop();

    // Signs in with the demo account once and keeps the token.
    QString token();
    QString login(const QString &id = QStringLiteral("demo"), const QString &password = QStringLiteral("demo1234"));

    // Requests with the signed-in token; `token` overrides it (the empty text sends no header).
    Answer get(const QString &path, int timeoutMs = 10000);
    Answer send(const std::string &method, const QString &path, const QJsonObject &body);
    Answer request(const std::string &method, const QString &path, const std::string &body, const std::string &token,
                   int timeoutMs = 10000, const std::string &contentType = "application/json");
    Answer upload(qint64 productId, const std::string &field, const std::string &fileName, const std::string &bytes);

    // Every stored order, newest first, walked page by page through the list endpoint.
    QJsonArray allOrders();
    // Places orders through the admin endpoint and gives their ids.
    QList<qint64> placeOrders(int count);
    // Sets the faults through the admin endpoint (an empty object lifts them all).
    bool setFaults(const QJsonObject &faults);

private:
    std::unique_ptr<QProcess> _process;
    int _port = 0;
    QString _failure;
    QString _firstLine;
    QString _otherOutput;
    QString _token;
};

// Test helpers.
bool hasHangul(const QString &text);
QJsonObject jsonOf(const std::string &body);
// An ISO 8601 time with a zone offset (2026-12-15T10:00:00+09:00), as the service writes every time.
bool isServiceTime(const QJsonValue &value);
