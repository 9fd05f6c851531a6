// The synthetic street map: exact sizes, and roads anchored to world positions on the map scale that
// the app uses to place its markers (world width 32,617,000 px at level 3, halving per level up).
#include "DemoServiceFixture.h"
#include "MapGrid.h"
#include "Pictures.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

const double kLat = 37.5563, kLng = 126.9056; // the demo mart

// The app's scale, written out independently of the service.
double worldWidth(int level) { return 32617000.0 / std::pow(2.0, level - 3); }
// Vertical position as a share of the world's width: 0.5 at the equator and smaller to the north.
// The clamp keeps the logarithm finite at the poles.
double mercatorY(double lat) {
    const double s = std::clamp(std::sin(lat * M_PI / 180), -0.9999, 0.9999);
    return 0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI);
}
// The inverse of mercatorY, used to turn a shift in pixels back into a latitude.
double latitudeAt(double y) { return std::asin(std::tanh(2 * M_PI * (0.5 - y))) * 180 / M_PI; }

// Compares channel by channel and ignores alpha. With the default tolerance 100 matches 106 but
// not 107.
bool near(QRgb a, QRgb b, int tolerance = 6) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// The tests fetch pictures from one running service through map and judge them by their pixels
// alone. Expected positions come from the scale functions above, while road spacing and colour
// come from mapgrid. A map depends only on its query, so the tests share no other state.
class TestServerPictures : public QObject {
    Q_OBJECT

    QImage map(double lat, double lng, int w, int h, int level, int *status = nullptr, std::string *type = nullptr) {
        const Answer a = _service->request("GET",
                                           QStringLiteral("/marts/map?lat=%1&lng=%2&w=%3&h=%4&level=%5")
                                               .arg(lat, 0, 'g', 17)
                                               .arg(lng, 0, 'g', 17)
                                               .arg(w)
                                               .arg(h)
                                               .arg(level),
                                           {}, "");
        if (status)
            *status = a.status;
        if (type)
            *type = a.contentType;
        return QImage::fromData(QByteArray::fromStdString(a.body)).convertToFormat(QImage::Format_RGB32);
    }

    // Share of the overlapping pixels of a and b (b seen shifted by dx, dy) that agree.
    static double agreement(const QImage &a, const QImage &b, int dx, int dy) {
        int same = 0, all = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const int ax = x + dx, ay = y + dy;
                if (ax < 0 || ay < 0 || ax >= a.width() || ay >= a.height())
                    continue;
                ++all;
                same += near(a.pixel(ax, ay), b.pixel(x, y));
            }
        return all ? double(same) / all : 0;
    }

private Q_SLOTS:
    void initTestCase() {
        _service = std::make_unique<DemoService>();
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
    }

    void exactSize_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("size");
        QTest::newRow("order detail default") << 1200 << 280 << 3 << QSize(1200, 280);
        QTest::newRow("small map") << 500 << 200 << 3 << QSize(500, 200);
        QTest::newRow("big map closest") << 1100 << 600 << 1 << QSize(1100, 600);
        QTest::newRow("big map farthest") << 900 << 600 << 8 << QSize(900, 600);
        // Width and height are each held to 16 to 2048 on their own, so 5000 x 3000 becomes a
        // square and its proportions are lost.
        QTest::newRow("held to the largest") << 5000 << 3000 << 3 << QSize(2048, 2048);
        QTest::newRow("held to the smallest") << 1 << 0 << 3 << QSize(16, 16);
    }

    void exactSize() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, level);
        QFETCH(QSize, size);
        int status = 0;
        std::string type;
        const QImage image = map(kLat, kLng, w, h, level, &status, &type);
        QCOMPARE(status, 200);
        QCOMPARE(QString::fromStdString(type), QStringLiteral("image/png"));
        QCOMPARE(image.size(), size);
    }

    void levelsAreHeld() {
        // A level out of range is drawn as the nearest valid one, pixel for pixel.
        QCOMPARE(map(kLat, kLng, 200, 150, 0), map(kLat, kLng, 200, 150, 1));
        QCOMPARE(map(kLat, kLng, 200, 150, 40), map(kLat, kLng, 200, 150, pictures::kLevelMax));
    }

    void arterialsLieOnTheScale_data() {
        QTest::addColumn<int>("level");
        for (int level : {1, 3, 5, 7})
            QTest::addRow("level %d", level) << level;
    }

    // North-south arterials run at x = k * spacing world pixels of level 3; on an image of any level
    // their centre must fall where the app's scale puts that longitude.
    void arterialsLieOnTheScale() {
        QFETCH(int, level);
        const int w = 800, h = 300;
        const QImage image = map(kLat, kLng, w, h, level);
        QCOMPARE(image.size(), QSize(w, h));
        const double scale = worldWidth(level) / mapgrid::kWorldWidthL3;
        const double left = (kLng + 180) / 360 * worldWidth(level) - w / 2.0; // world px of the image's left edge
        // The road grid is fixed in level 3 pixels, so its spacing shrinks with the world: at
        // level 5 it is a quarter of that at level 3.
        const double spacing = mapgrid::kArterialSpacing * scale;
        int checked = 0;
        // Starts with the first arterial at or right of the left edge. With left 1000 and spacing
        // 400, k starts at 3 and the roads fall at x 200 and 600.
        for (double k = std::ceil(left / spacing); k * spacing - left < w; ++k) {
            const int x = int(std::floor(k * spacing - left)); // the pixel that holds the road's centre line
            // Roads within two pixels of the border are left out.
            if (x < 2 || x > w - 3)
                continue;
            // The centre line must have the arterial colour in every row, so nothing may be drawn
            // over it.
            for (int y = 0; y < h; ++y)
                QVERIFY2(near(image.pixel(x, y), mapgrid::kArterial, 12),
                         qPrintable(QStringLiteral("x %1 y %2: %3").arg(x).arg(y).arg(image.pixel(x, y), 0, 16)));
            // Half a block beside it there is no arterial.
            const int beside = int(std::lround(k * spacing - left + std::max(20.0, spacing / 2)));
            if (beside < w) {
                int road = 0;
                for (int y = 0; y < h; ++y)
                    road += near(image.pixel(beside, y), mapgrid::kArterial, 12);
                // East-west roads may cross this column, so some rows may match: fewer than 75 of
                // the 300.
                QVERIFY(road < h / 4);
            }
            ++checked;
        }
        // At level 1 the arterials lie four times as far apart as at level 3, so an image 800
        // pixels wide may hold none.
        if (level >= 3)
            QVERIFY(checked >= 1);
    }

    // Moving the centre by whole pixels on the scale moves the picture by exactly those pixels.
    void picturesFollowTheCentre_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("east, level 3") << 3 << 100 << 0;
        QTest::newRow("south, level 3") << 3 << 0 << 60;
        QTest::newRow("north-west, level 6") << 6 << -70 << -40;
        QTest::newRow("south-east, level 2") << 2 << 33 << 27;
    }

    void picturesFollowTheCentre() {
        QFETCH(int, level);
        QFETCH(int, dx);
        QFETCH(int, dy);
        const double world = worldWidth(level);
        // One pixel is 360 / world degrees of longitude: at level 3, 100 pixels are about 0.0011
        // degrees. Latitude is not linear in pixels, so it takes the way through the Mercator
        // position.
        const double lng2 = kLng + dx * 360.0 / world;
        const double lat2 = latitudeAt(mercatorY(kLat) + dy / world);
        const QImage a = map(kLat, kLng, 400, 300, level);
        const QImage b = map(lat2, lng2, 400, 300, level);
        QCOMPARE(a.size(), QSize(400, 300));
        QVERIFY(a != b);
        const double same = agreement(a, b, dx, dy);
        // Leaves one pixel in a hundred for differences in drawing. The check after it guards
        // against a plain picture, which would agree at any shift.
        QVERIFY2(same > 0.99, qPrintable(QString::number(same)));
        QVERIFY(agreement(a, b, 0, 0) < 0.95); // the pictures really differ unshifted
    }

    // Unlike size and level, which are held to their range, a position off the map is refused, and
    // so is a number that cannot be read.
    void refusedMaps_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("no latitude") << "lng=126.9&w=200&h=200&level=3";
        QTest::newRow("latitude as text") << "lat=north&lng=126.9&w=200&h=200&level=3";
        QTest::newRow("latitude off the map") << "lat=95&lng=126.9&w=200&h=200&level=3";
        QTest::newRow("longitude off the map") << "lat=37.5&lng=200&w=200&h=200&level=3";
        QTest::newRow("width as text") << "lat=37.5&lng=126.9&w=wide&h=200&level=3";
    }

    void refusedMaps() {
        QFETCH(QString, query);
        // The query is sent as text because map takes only numbers and could not leave one out.
        const Answer a = _service->request("GET", "/marts/map?" + query, {}, "");
        QCOMPARE(a.status, 400);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
    }

private:
    std::unique_ptr<DemoService> _service;
};

QTEST_GUILESS_MAIN(TestServerPictures)
#include "tst_server_pictures.moc"
