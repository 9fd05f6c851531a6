// Faults on request (500 answers, dropped connections, silence, latency) and answers to bad requests.
#include "DemoServiceFixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends raw bytes and reads until the server closes (or `waitMs` passes). `closed` tells whether the
// connection ended, as opposed to the wait running out.
std::string raw(int port, const std::string &bytes, bool *closed, int waitMs = 3000) {
    *closed = false;
    // A bare socket can send text that is not valid HTTP and can see the connection close, neither
    // of which an HTTP client offers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port and address go into the structure in network byte order.
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    // If the connection fails or the bytes are not all taken by one send, the reading is skipped:
    // the result is empty and `closed` stays false. MSG_NOSIGNAL turns a write to a closed
    // connection into an error, where SIGPIPE would end the test process.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
        QElapsedTimer clock;
        clock.start();
        char buf[4096];
        while (clock.elapsed() < waitMs) {
            pollfd p{fd, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at the clock again, so a silent
            // server holds it at most about 100 ms beyond `waitMs`.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both count
            // as the end of the connection.
            if (n <= 0) {
                *closed = true;
                break;
            }
            got.append(buf, size_t(n));
        }
    }
    ::close(fd);
    return got;
}

// The poll for new orders serves as the usual probe: it needs a session, and most tests send it
// under a fault and again after lifting it.
const QString kWatch = QStringLiteral("/marts/me/orders/watch?since=0");

} // namespace

// Puts one shared service under one fault after another and checks what a client sees meanwhile
// and afterwards. Faults are state inside the service, so they outlast the request that set them
// and touch every later request to the API. The tests therefore set a fault, probe, and mostly
// lift it to see normal answers return, and cleanup() lifts whatever is left. The admin endpoints
// stay reachable throughout, which is what makes lifting a fault possible. Faults given by flags
// are tried on services of their own.
class TestServerFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        _service = std::make_unique<DemoService>();
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        // Signing in before any fault is set keeps the token ready for get(); a sign-in under a
        // fault could itself fail.
        QVERIFY(!_service->token().isEmpty());
    }

    // Qt Test calls this after each test, also one that returned early at a failed check, so no
    // fault leaks into the next test.
    void cleanup() { QVERIFY(_service->setFaults({})); }

    void failWith500() {
        // The setting is a probability: true means every request and is read back below as 1.0.
        QVERIFY(_service->setFaults({{"fail_500", true}}));
        for (const QString &path : {kWatch, QStringLiteral("/marts/me/products")}) {
            const Answer a = _service->get(path);
            QCOMPARE(a.status, 500);
            QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        }
        // The admin endpoints are never faulted, and lifting the fault restores the API.
        const Answer state = _service->request("GET", "/admin/faults", {}, "");
        QCOMPARE(state.status, 200);
        QCOMPARE(state.json.value("fail_500").toDouble(), 1.0);
        // Placing an order goes through the admin endpoint as well, so it works while the API
        // answers 500.
        QCOMPARE(_service->placeOrders(1).size(), 1);
        QVERIFY(_service->setFaults({}));
        QCOMPARE(_service->get(kWatch).status, 200);
    }

    // The order list alone fails with the status asked for, while the poll and the rest work; answers
    // of the wrong shape are JSON objects whose members cannot be read, for every request.
    void listStatusAndWrongShape() {
        QVERIFY(_service->setFaults({{"list_status", 502}}));
        QCOMPARE(_service->get(QStringLiteral("/marts/me/orders?limit=200")).status, 502);
        QCOMPARE(_service->get(kWatch).status, 200);
        QCOMPARE(_service->get(QStringLiteral("/marts/me/products")).status, 200);
        QCOMPARE(_service->request("GET", "/admin/faults", {}, "").json.value("list_status").toInt(), 502);

        // The 502 was not lifted first, yet the order list must answer 200 below: it must not show
        // through once wrong_shape is asked for.
        QVERIFY(_service->setFaults({{"wrong_shape", true}}));
        for (const QString &path : {kWatch, QStringLiteral("/marts/me/orders?limit=200")}) {
            const Answer a = _service->get(path);
            QCOMPARE(a.status, 200);
            // Each member has a type the reader does not expect, such as text for latest_id, which
            // is a number again once the fault is lifted. The same members are expected on both
            // paths.
            QVERIFY(a.json.value("latest_id").isString());
            QVERIFY(a.json.value("live").isArray());
            QVERIFY(a.json.value("new_ids").isString());
            QVERIFY(a.json.value("items").isObject());
        }
        QVERIFY(_service->setFaults({}));
        QVERIFY(_service->get(kWatch).json.value("latest_id").isDouble());
    }

    void failSometimes() {
        QVERIFY(_service->setFaults({{"fail_500", 0.5}}));
        int failed = 0, passed = 0;
        // At a chance of one half, 60 requests all going the same way has a probability of 2 to
        // the power of -59, so seeing both outcomes is a dependable check.
        for (int i = 0; i < 60; ++i) {
            const int status = _service->get(kWatch).status;
            failed += status == 500;
            passed += status == 200;
        }
        // Any third outcome, such as a dropped connection with status 0, makes the sum fall short
        // of 60.
        QCOMPARE(failed + passed, 60);
        QVERIFY(failed > 0 && passed > 0);
    }

    void dropClosesWithoutAnAnswer() {
        QVERIFY(_service->setFaults({{"drop", true}}));
        bool closed = false;
        // HTTP/1.1 keeps a connection open by default and the request does not ask for closing, so
        // the close seen here is the fault at work. The address needs no session.
        const std::string got =
            raw(_service->port(), "GET /marts/app/latest HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", &closed);
        QVERIFY2(closed, "the connection is closed at once");
        QCOMPARE(got, std::string());
        const Answer a = _service->get(kWatch);
        QCOMPARE(a.status, 0);
        // The HTTP client sees the same drop as status 0 together with an error.
        QVERIFY(a.error != httplib::Error::Success);
        QCOMPARE(_service->request("GET", "/admin/faults", {}, "").status, 200);
        QVERIFY(_service->setFaults({}));
        QCOMPARE(_service->get(kWatch).status, 200);
    }

    void silenceHoldsRequestsUntilItEnds() {
        QElapsedTimer clock; // started before the silence is asked for: its answer may come late
        clock.start();
        QVERIFY(_service->setFaults({{"silent_for_ms", 1500}}));
        // The client gives up after 400 ms, well inside the 1500 ms of silence.
        const Answer impatient = _service->get(kWatch, 400);
        QCOMPARE(impatient.status, 0); // nothing came back in time
        // A read error means that the connection was made and only the answer is missing.
        QCOMPARE(impatient.error, httplib::Error::Read);
        const Answer admin = _service->request("GET", "/admin/faults", {}, "");
        QCOMPARE(admin.status, 200);
        QVERIFY(admin.json.value("silent_for_ms").toInt() > 0);
        // Sent with about 1.1 s of silence left, this request is held and then answered, not
        // refused.
        const Answer patient = _service->get(kWatch, 10000);
        QCOMPARE(patient.status, 200);
        // 1400 leaves 100 ms of tolerance below the 1500 asked for.
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(_service->get(kWatch, 1000).elapsedMs < 1000);
    }

    // A hung request is never answered, whatever the client waits; its connection stays open until
    // the client gives up, and the service goes on answering everything else.
    void hangNeverAnswers() {
        QVERIFY(_service->setFaults({{"hang", true}}));
        // The read error tells a held connection from a dropped one, and 1500 ms is long for a
        // service that otherwise answers at once.
        const Answer impatient = _service->get(kWatch, 1500);
        QCOMPARE(impatient.status, 0);
        QCOMPARE(impatient.error, httplib::Error::Read);
        QCOMPARE(_service->request("GET", "/admin/faults", {}, "").json.value("hang").toDouble(), 1.0);
        QVERIFY(_service->setFaults({}));
        QCOMPARE(_service->get(kWatch).status, 200); // the held request let go of its worker
        // Many at once (more than a client's connections to one host): none is answered.
        QVERIFY(_service->setFaults({{"hang", true}}));
        std::vector<std::thread> clients;
        // Eight threads add to this count, so it is atomic. The checks stay on the main thread,
        // after every client was joined.
        std::atomic<int> answered = 0;
        for (int i = 0; i < 8; ++i)
            clients.emplace_back([&] { answered += _service->get(kWatch, 800).status != 0; });
        for (auto &c : clients)
            c.join();
        QCOMPARE(answered.load(), 0);
        QVERIFY(_service->setFaults({}));
        QCOMPARE(_service->get(kWatch).status, 200);
    }

    // A service stopped while it holds hung requests ends all the same.
    void stopsWhileHolding() {
        // The fault comes from a flag, so the very first request is already held.
        DemoService held({"--hang", "1"});
        QVERIFY2(held.started(), qPrintable(held.failure()));
        std::thread client([&] { held.request("GET", "/marts/app/latest", {}, "", 10000); });
        // The pause gives the client thread time to get its request to the service before the
        // stop.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(held.stop());
        // The client would wait 10 s, so an end within 3 s cannot be owed to the client giving up.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        client.join();
    }

    void latencyDelaysAnswers() {
        QVERIFY(_service->setFaults({{"latency_ms", 400}}));
        const Answer slow = _service->get(kWatch);
        QCOMPARE(slow.status, 200);
        QVERIFY(slow.elapsedMs >= 400);
        // Staying under 400 ms shows that the admin endpoint is not delayed.
        QVERIFY(_service->request("GET", "/admin/faults", {}, "").elapsedMs < 400);
    }

    void refusedFaultSettings() {
        // In turn: a probability above 1, text for a probability, a negative time and broken JSON.
        for (const char *body : {R"({"drop":2})", R"({"fail_500":"often"})", R"({"latency_ms":-1})", "{"}) {
            const Answer a = _service->request("POST", "/admin/faults", body, "");
            QCOMPARE(a.status, 400);
            QVERIFY(hasHangul(a.detail()));
        }
        QCOMPARE(_service->request("POST", "/admin/orders", R"({"count":0})", "").status, 400);
    }

    void faultsFromFlags() {
        DemoService failing({"--fail-500", "1", "--latency-ms", "200"});
        QVERIFY2(failing.started(), qPrintable(failing.failure()));
        const Answer a = failing.request("GET", "/marts/app/latest", {}, "");
        QCOMPARE(a.status, 500);
        // Both flags apply to one request: the failure itself arrives only after the latency.
        QVERIFY(a.elapsedMs >= 200);
        QCOMPARE(failing.request("GET", "/admin/faults", {}, "").status, 200);

        DemoService silent({"--silent-ms", "3000"});
        QVERIFY2(silent.started(), qPrintable(silent.failure()));
        const Answer held = silent.request("GET", "/marts/app/latest", {}, "", 5000);
        QCOMPARE(held.status, 200);
        // The bound is far below the 3000 ms of the flag, which leaves room for silence that
        // passed before the request was sent. The client's 5 s limit outlasts the whole silence.
        QVERIFY(held.elapsedMs >= 300);
    }

    // An address or order that does not exist gives 404, also when the id is no number or the
    // method has no route there. A known address with an unusable body or parameter gives 400.
    void badRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown address") << QByteArray("GET") << "/nowhere" << QByteArray() << 404;
        QTest::newRow("order id not a number")
            << QByteArray("GET") << "/marts/me/orders/abc/spot" << QByteArray() << 404;
        QTest::newRow("unknown order") << QByteArray("GET") << "/marts/me/orders/123456789/spot" << QByteArray() << 404;
        QTest::newRow("method without route") << QByteArray("DELETE") << "/marts/me/orders/4001" << QByteArray() << 404;
        QTest::newRow("status body a list")
            << QByteArray("PATCH") << "/marts/me/orders/4001" << QByteArray("[]") << 400;
        QTest::newRow("sale body null") << QByteArray("PUT") << "/marts/me/products/1/sale" << QByteArray("null")
                                        << 400;
        // 200000 opening braces are never closed, so the parser meets extreme nesting and must
        // still come back with a refusal.
        QTest::newRow("product body not JSON")
            << QByteArray("POST") << "/marts/me/products" << QByteArray(200000, '{') << 400;
        // Twenty nines exceed what a 64-bit integer can hold, so the conversion itself has to be
        // refused.
        QTest::newRow("year beyond numbers")
            << QByteArray("GET") << "/marts/me/stats?year=99999999999999999999" << QByteArray() << 400;
        QTest::newRow("picked not a list")
            << QByteArray("PUT") << "/marts/me/orders/4001/picked" << QByteArray(R"({"picked":"0,1"})") << 400;
    }

    void badRequests() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // A valid token is sent, so that a missing session cannot hide the refusal under test
        // behind a 401.
        const Answer a =
            _service->request(method.toStdString(), path, body.toStdString(), _service->token().toStdString());
        QCOMPARE(a.status, status);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        QVERIFY(QString::fromStdString(a.contentType).startsWith("application/json"));
    }

    // What comes back to the garbage is ignored; only the state of the service afterwards counts.
    void garbageNeverStopsTheService() {
        bool closed = false;
        raw(_service->port(), "THIS IS NOT HTTP\r\n\r\n", &closed, 1000);
        // Promises 100 bytes and sends 5, which leaves the service waiting for the rest until the
        // socket is closed after 300 ms.
        raw(_service->port(), "GET /marts/me HTTP/1.1\r\nContent-Length: 100\r\n\r\nshort", &closed, 300);
        // The announced length does not fit into 64 bits.
        raw(_service->port(), "POST /marts/auth/login HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
            &closed, 500);
        raw(_service->port(), std::string("GET /") + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", &closed, 1000);
        // The process must still be alive, and the poll then shows that it also still answers.
        QVERIFY(_service->running());
        QCOMPARE(_service->get(kWatch).status, 200);
    }

private:
    // Shared by all tests except those that start a service with their own flags; the faults set
    // on it last until they are lifted.
    std::unique_ptr<DemoService> _service;
};

// The tests need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_server_faults.moc"
