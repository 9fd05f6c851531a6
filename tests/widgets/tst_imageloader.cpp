// The network image loader against a server of the test's own on 127.0.0.1: decoding at the asked
// width, one request for several viewers, loading ahead, failures, what is kept once no viewer holds
// a picture (thumbnails, and only the last few large pictures), and a stalled
// server that leaves the event loop running until the transfer limit fails the image.

#include "HttpFixture.h"

#include "widgets/ImageLoader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

HttpReply picture(QSize size = {400, 300}) {
    HttpReply r = HttpReply::json(200, png(size, Qt::red));
    r.contentType = "image/png";
    return r;
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

    HttpFixture *server = nullptr;
    std::unique_ptr<ImageLoader> loader;
    int asked = 0;

    QUrl at(const QString &path) const { return QUrl(server->baseUrl() + path); }

    void servePicture(const QString &path, HttpReply reply = picture()) {
        server->on("GET", path, [this, reply](const HttpRequest &) {
            ++asked;
            return reply;
        });
    }

    static bool settle(const std::shared_ptr<ImageTicket> &t, int ms = 5000) {
        QElapsedTimer clock;
        clock.start();
        while (t->state() == ImageTicket::State::loading && clock.elapsed() < ms)
            QTest::qWait(10);
        return t->state() != ImageTicket::State::loading;
    }

private Q_SLOTS:
    void init() {
        server = new HttpFixture(this);
        loader = std::make_unique<ImageLoader>(QString());
        asked = 0;
    }
    void cleanup() {
        loader.reset();
        delete server;
        server = nullptr;
    }

    void decodesAtTheAskedWidthWithOneRequest() {
        servePicture(u"/p/1.png"_s);
        auto a = loader->get(at(u"/p/1.png"_s), 176);
        auto b = loader->get(at(u"/p/1.png"_s), 176);
        auto wide = loader->get(at(u"/p/1.png"_s), 1000); // larger than the picture: its own size
        QCOMPARE(a.get(), b.get());                       // one ticket for both viewers
        QCOMPARE(a->state(), ImageTicket::State::loading);
        QSignalSpy changed(a.get(), &ImageTicket::changed);
        QVERIFY(settle(a) && settle(wide));
        QCOMPARE(a->state(), ImageTicket::State::loaded);
        QCOMPARE(a->image().size(), QSize(176, 132));
        QCOMPARE(wide->image().size(), QSize(400, 300));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(asked, 1); // one request for every viewer and width of the address
        // Shown again later: from memory at once, no request.
        a.reset();
        b.reset();
        auto again = loader->get(at(u"/p/1.png"_s), 176);
        QCOMPARE(again->state(), ImageTicket::State::loaded);
        QCOMPARE(loader->requestsSent(), 1);
    }

    // A day of orders shows a map per order: once their viewers let go, only the last few large
    // pictures stay decoded (the next viewer of an older one asks again), while thumbnails stay.
    void onlyTheLastLargePicturesAreKept() {
        const int maps = 12;
        for (int k = 0; k < maps; ++k)
            servePicture(u"/map/%1.png"_s.arg(k), picture({480, 200})); // 375 KiB decoded
        servePicture(u"/thumb.png"_s, picture({96, 96}));
        auto thumb = loader->get(at(u"/thumb.png"_s), 96);
        QVERIFY(settle(thumb));
        thumb.reset();
        for (int k = 0; k < maps; ++k) {
            auto map = loader->get(at(u"/map/%1.png"_s.arg(k)), 480);
            QVERIFY(settle(map));
            QCOMPARE(map->state(), ImageTicket::State::loaded);
        }
        QCOMPARE(asked, maps + 1);
        // The last map and the thumbnail come back from memory; the first map is asked for again.
        auto last = loader->get(at(u"/map/%1.png"_s.arg(maps - 1)), 480);
        QCOMPARE(last->state(), ImageTicket::State::loaded);
        auto thumbAgain = loader->get(at(u"/thumb.png"_s), 96);
        QCOMPARE(thumbAgain->state(), ImageTicket::State::loaded);
        QCOMPARE(asked, maps + 1);
        auto first = loader->get(at(u"/map/0.png"_s), 480);
        QCOMPARE(first->state(), ImageTicket::State::loading);
        QVERIFY(settle(first));
        QCOMPARE(asked, maps + 2);
    }

    void warmLoadsAhead() {
        servePicture(u"/p/2.png"_s);
        loader->warm(at(u"/p/2.png"_s), 96);
        QTRY_COMPARE(asked, 1);
        QTest::qWait(100);
        auto t = loader->get(at(u"/p/2.png"_s), 96);
        QTRY_COMPARE(t->state(), ImageTicket::State::loaded);
        QCOMPARE(t->image().width(), 96);
        QCOMPARE(asked, 1);
    }

    void failures_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("not found") << u"404"_s;
        QTest::newRow("not a picture") << u"garbage"_s;
        QTest::newRow("empty address") << u"empty"_s;
        QTest::newRow("connection dropped") << u"drop"_s;
    }
    void failures() {
        QFETCH(QString, what);
        std::shared_ptr<ImageTicket> t;
        if (what == u"empty") {
            t = loader->get(QUrl(), 96);
        } else {
            HttpReply reply = what == u"404"       ? HttpReply::json(404, "{}")
                              : what == u"garbage" ? HttpReply::json(200, "not a picture at all")
                                                   : HttpReply::withMode(HttpReply::Mode::closeAtOnce);
            servePicture(u"/p/bad"_s, reply);
            t = loader->get(at(u"/p/bad"_s), 96);
        }
        QVERIFY(settle(t));
        QCOMPARE(t->state(), ImageTicket::State::failed);
        QVERIFY(t->image().isNull());
    }

    // A loader that goes away with requests under way (the program ending) aborts them quietly.
    void destroyedWithRequestsUnderWay() {
        servePicture(u"/p/slow1"_s, HttpReply::withMode(HttpReply::Mode::silent));
        servePicture(u"/p/slow2"_s, HttpReply::withMode(HttpReply::Mode::silent));
        auto a = loader->get(at(u"/p/slow1"_s), 96);
        auto b = loader->get(at(u"/p/slow2"_s), 96);
        QTRY_COMPARE(asked, 2);
        QSignalSpy changedA(a.get(), &ImageTicket::changed);
        loader.reset();
        QCOMPARE(changedA.size(), 0);
        QCOMPARE(a->state(), ImageTicket::State::loading);
    }

    // A server that never answers: the event loop keeps running (timers fire on time) and the
    // image fails at the transfer limit.
    void stalledServerBlocksNothing() {
        loader->transferLimitMs = 600;
        servePicture(u"/p/slow"_s, HttpReply::withMode(HttpReply::Mode::silent));
        QElapsedTimer clock;
        clock.start();
        auto t = loader->get(at(u"/p/slow"_s), 96);
        QVERIFY(clock.elapsed() < 100); // asking never waits
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        QVERIFY(settle(t, 5000));
        QCOMPARE(t->state(), ImageTicket::State::failed);
        QVERIFY(ticks >= 8);
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
