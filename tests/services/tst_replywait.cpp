// The reply wait resumes its waiter exactly once, whatever order the answer, the limit and the
// reply's deletion come in: also when the answer and the limit land in the same pass of the event
// loop because the UI thread was busy across both. A reply given up on is aborted, so that its
// connection is closed and a server that never answers cannot starve the requests after it.
//
// Built twice: as an ordinary test and under AddressSanitizer and UndefinedBehaviorSanitizer
// (tst_replywait_asan), where resuming a finished coroutine a second time is a use of freed memory.
// It needs nothing of the app but the awaiter's header.

#include "services/ReplyWait.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

using namespace std::chrono_literals;
using Outcome = finishedWithin::Outcome;

namespace {

// An HTTP server on a thread of its own, so that its answers arrive while the test's thread is busy.
// It answers every request after `delay` milliseconds, or never while `delay` is negative.
class ThreadServer final : public QThread {
public:
    explicit ThreadServer(int delay) : delay(delay) {
        auto ready = _ready.get_future();
        start();
        port = ready.get();
    }
    ~ThreadServer() override {
        quit();
        wait();
    }

    quint16 port = 0;
    std::atomic<int> delay;
    std::atomic<int> open{0};     // connections open now
    std::atomic<int> requests{0}; // requests read so far

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++open;
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    --open;
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray buffer = s->property("buffer").toByteArray() + s->readAll();
                    s->setProperty("buffer", buffer.contains("\r\n\r\n") ? QByteArray() : buffer);
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const int ms = delay;
                    if (ms < 0)
                        return; // holds the connection, never answers
                    QTimer::singleShot(ms, s, [s] {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nanswer");
                    });
                });
            }
        });
        _ready.set_value(server.serverPort());
        exec();
    }

private:
    std::promise<quint16> _ready;
};

struct Seen {
    int resumes = 0;
    Outcome outcome = Outcome::gone;
    QByteArray body;
};

// Waits for `reply` and notes what came; a task nobody holds, so its frame is freed as soon as it
// ends (a second resume would then touch freed memory).
QCoro::Task<> waitOnce(QNetworkReply *reply, std::chrono::milliseconds limit, Seen *seen) {
    const auto outcome = co_await finishedWithin(reply, limit);
    ++seen->resumes;
    seen->outcome = outcome;
    if (outcome == Outcome::finished) {
        seen->body = reply->readAll();
        reply->deleteLater();
    }
}

} // namespace

class TestReplyWait : public QObject {
    Q_OBJECT

    QNetworkRequest to(const ThreadServer &server) const {
        return QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port)));
    }

private Q_SLOTS:
    void answerWithinTheLimit() {
        ThreadServer server(0);
        QNetworkAccessManager network;
        Seen seen;
        waitOnce(network.get(to(server)), 2000ms, &seen);
        QTRY_COMPARE(seen.resumes, 1);
        QCOMPARE(seen.outcome, Outcome::finished);
        QCOMPARE(seen.body, QByteArray("answer"));
    }

    // The answer (after 200 ms) and the limit (300 ms) both become due while the thread is blocked
    // for a second: whichever is handled first wins, and the other never reaches the waiter.
    void answerAndLimitInOnePass() {
        ThreadServer server(200);
        QNetworkAccessManager network;
        for (int round = 0; round < 4; ++round) {
            Seen seen;
            waitOnce(network.get(to(server)), 300ms, &seen);
            QTRY_COMPARE(server.requests.load(), round + 1);
            QThread::msleep(1000);
            QTRY_COMPARE(seen.resumes, 1);
            QTest::qWait(50);
            QCOMPARE(seen.resumes, 1);
        }
    }

    void limitFirstAbortsTheReply() {
        ThreadServer server(-1);
        QNetworkAccessManager network;
        Seen seen;
        QPointer<QNetworkReply> reply = network.get(to(server));
        waitOnce(reply, 200ms, &seen);
        QTRY_COMPARE(server.open.load(), 1);
        QTRY_COMPARE(seen.resumes, 1);
        QCOMPARE(seen.outcome, Outcome::timedOut);
        QTRY_COMPARE(server.open.load(), 0); // its connection was closed
        QTRY_VERIFY(!reply);                 // and the reply deleted itself
        QTest::qWait(50);
        QCOMPARE(seen.resumes, 1);
    }

    void replyDeletedWhileWaiting() {
        ThreadServer server(-1);
        QNetworkAccessManager network;
        Seen seen;
        QNetworkReply *reply = network.get(to(server));
        waitOnce(reply, 500ms, &seen);
        QTRY_COMPARE(server.requests.load(), 1);
        delete reply;
        QCOMPARE(seen.resumes, 1);
        QCOMPARE(seen.outcome, Outcome::gone);
        QTest::qWait(600); // past the limit: nothing more
        QCOMPARE(seen.resumes, 1);
    }

    // Qt keeps six connections per host. Eight requests that a server never answers are given up
    // on; once it answers again, the next request gets through at once instead of queueing behind
    // connections that hang for good.
    void requestsGivenUpOnFreeTheirConnections() {
        ThreadServer server(-1);
        QNetworkAccessManager network;
        QList<Seen> hung(8);
        for (Seen &s : hung)
            waitOnce(network.get(to(server)), 300ms, &s);
        QTRY_VERIFY(std::all_of(hung.begin(), hung.end(), [](const Seen &s) { return s.resumes == 1; }));
        for (const Seen &s : hung)
            QCOMPARE(s.outcome, Outcome::timedOut);
        server.delay = 0;
        Seen next;
        waitOnce(network.get(to(server)), 2000ms, &next);
        QTRY_COMPARE(next.resumes, 1);
        QCOMPARE(next.outcome, Outcome::finished);
        QCOMPARE(next.body, QByteArray("answer"));
    }
};

QTEST_GUILESS_MAIN(TestReplyWait)
#include "tst_replywait.moc"
