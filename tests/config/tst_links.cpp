// The link and map helpers: number and component forms, thumbnail, map and route addresses, the
// phone link, the map offset of a second point and the distance figure.

#include "config/Config.h"
#include "config/Links.h"

#include <QTest>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
// The addresses expected by the thumbnail and order map cases start with this base, which
// initTestCase hands to the configuration. The route cases start from config::mapUrl() instead.
const QString base = u"http://api.test:8421"_s;
// Degrees of latitude spanning `metres` along a meridian of the sphere the distances use.
double metresNorth(double metres) { return metres / 6'371'000.0 * 180 / std::numbers::pi; }
} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row
// added there. QFETCH finds a column by its name and type, so a column renamed or retyped in one
// must change in the other as well.
class TestLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { config::setApiBaseUrlForTesting(base); }
    void cleanupTestCase() { config::setApiBaseUrlForTesting(QString()); }
    void numberText_data();
    void numberText();
    void components_data();
    void components();
    void thumbUrl_data();
    void thumbUrl();
    void orderMapUrl();
    void kakaoRouteUrl();
    void phoneUrl_data();
    void phoneUrl();
    void mapOffset_data();
    void mapOffset();
    void distanceFigure_data();
    void distanceFigure();
    void distanceText();
};

// The rows pin a form with no exponent, at least one decimal and no more digits than reading back
// needs: 127 becomes 127.0, while 0.1 + 0.2 needs all 17 significant digits to stay distinct from
// 0.3.
void TestLinks::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 127.0 << u"127.0"_s;
    QTest::newRow("coordinate") << 37.5665 << u"37.5665"_s;
    QTest::newRow("zero") << 0.0 << u"0.0"_s;
    QTest::newRow("negative") << -33.45 << u"-33.45"_s;
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    QTest::newRow("tiny, no exponent") << 1e-7 << u"0.0000001"_s;
    QTest::newRow("large, no exponent") << 123456789012.0 << u"123456789012.0"_s;
}

void TestLinks::numberText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    // The exactness rests on this text comparison. QCOMPARE takes doubles that differ by about one
    // part in 10^12 as equal, so the read-back below would also accept 0.3 for
    // 0.30000000000000004.
    QCOMPARE(links::numberText(value), text);
    QCOMPARE(text.toDouble(), value); // reads back as the same number
}

// Each text is encoded in two ways. The query form writes a blank as + and escapes the marks
// !*'(), while the uri form writes %20 and leaves those marks alone. In the other rows here
// without a blank, both give the same result.
void TestLinks::components_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("uri");

    QTest::newRow("path with a blank") << u"/uploads/a b.jpg"_s << u"%2Fuploads%2Fa+b.jpg"_s
                                       << u"%2Fuploads%2Fa%20b.jpg"_s;
    QTest::newRow("unreserved kept") << u"aZ09-._~"_s << u"aZ09-._~"_s << u"aZ09-._~"_s;
    QTest::newRow("marks") << u"!*'()"_s << u"%21%2A%27%28%29"_s << u"!*'()"_s;
    // A literal plus must become %2B, since a bare + in the query form stands for a blank. The
    // comma is escaped too, which matters to the route address, where bare commas separate the
    // name from the coordinates.
    QTest::newRow("query syntax") << u"a+b&c=d?e#f,g:h"_s << u"a%2Bb%26c%3Dd%3Fe%23f%2Cg%3Ah"_s
                                  << u"a%2Bb%26c%3Dd%3Fe%23f%2Cg%3Ah"_s;
    QTest::newRow("percent") << u"100%"_s << u"100%25"_s << u"100%25"_s;
    // Escapes are made per UTF-8 byte, not per character: these two syllables take three bytes
    // each and so give six escapes.
    QTest::newRow("Korean as UTF-8") << u"감자"_s << u"%EA%B0%90%EC%9E%90"_s << u"%EA%B0%90%EC%9E%90"_s;
    QTest::newRow("recipient line") << u"김민지 · 010"_s << u"%EA%B9%80%EB%AF%BC%EC%A7%80+%C2%B7+010"_s
                                    << u"%EA%B9%80%EB%AF%BC%EC%A7%80%20%C2%B7%20010"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestLinks::components() {
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, uri);
    QCOMPARE(links::queryComponent(text), query);
    QCOMPARE(links::uriComponent(text), uri);
}

// A source under /uploads/ or one beginning with http goes through the thumbnail service as an
// encoded src parameter with the width. The other non-empty sources are appended to the base
// unchanged and the width is dropped.
void TestLinks::thumbUrl_data() {
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("url");

    QTest::newRow("uploads") << u"/uploads/a b.jpg"_s << 96
                             << base + u"/marts/photo-thumb?src=%2Fuploads%2Fa+b.jpg&w=96"_s;
    // The source has a query of its own. Unless its & became %26, y=2 would be read as a parameter
    // of the thumbnail address, next to w=160.
    QTest::newRow("http source encoded whole")
        << u"https://cdn.test/p.png?x=1&y=2"_s << 160
        << base + u"/marts/photo-thumb?src=https%3A%2F%2Fcdn.test%2Fp.png%3Fx%3D1%26y%3D2&w=160"_s;
    // The prefix alone decides; no colon or slashes need to follow it.
    QTest::newRow("begins with http") << u"httpfoo"_s << 176 << base + u"/marts/photo-thumb?src=httpfoo&w=176"_s;
    QTest::newRow("other source, no slash added") << u"img/1.png"_s << 96 << base + u"img/1.png"_s;
    QTest::newRow("other absolute path") << u"/static/1.png"_s << 96 << base + u"/static/1.png"_s;
    QTest::newRow("uploads without leading slash") << u"uploads/1.png"_s << 96 << base + u"uploads/1.png"_s;
    // An empty source gives an empty address, not the bare base, so a caller can tell that there
    // is no picture.
    QTest::newRow("empty") << QString() << 96 << QString();
}

void TestLinks::thumbUrl() {
    QFETCH(QString, src);
    QFETCH(int, width);
    QFETCH(QString, url);
    QCOMPARE(links::thumbUrl(src, width), url);
}

void TestLinks::orderMapUrl() {
    // Leaving out the last three arguments gives 1200 by 280 at level 3. The longitude passed as
    // the integer 127 comes out as 127.0, the form numberText gives.
    QCOMPARE(links::orderMapUrl(37.5, 127), base + u"/marts/map?lat=37.5&lng=127.0&w=1200&h=280&level=3"_s);
    QCOMPARE(links::orderMapUrl(37.5665, 126.978, 640, 360, 2),
             base + u"/marts/map?lat=37.5665&lng=126.978&w=640&h=360&level=2"_s);
}

// The name is expected in the uri form, with blanks as %20, because it is part of the path and not
// of a query. Latitude comes before longitude, and whole degrees keep their .0.
void TestLinks::kakaoRouteUrl() {
    QCOMPARE(links::kakaoRouteUrl(u"김민지 · 010-1234-5678"_s, 37.5665, 126.978),
             config::mapUrl() + u"/link/to/%EA%B9%80%EB%AF%BC%EC%A7%80%20%C2%B7%20010-1234-5678,37.5665,126.978"_s);
    QCOMPARE(links::kakaoRouteUrl(u"배달지"_s, 37, 127),
             config::mapUrl() + u"/link/to/%EB%B0%B0%EB%8B%AC%EC%A7%80,37.0,127.0"_s);
}

// Digits and the leading plus of a country code survive and the separators go: (02) 123 4567 gives
// tel:021234567. With no digit left the result is an empty QUrl, not a bare tel: link.
void TestLinks::phoneUrl_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("link"); // empty: none
    QTest::newRow("dashes") << u"010-1234-5678"_s << u"tel:01012345678"_s;
    QTest::newRow("blanks and brackets") << u"(02) 123 4567"_s << u"tel:021234567"_s;
    QTest::newRow("country code") << u"+82 10-1234-5678"_s << u"tel:+821012345678"_s;
    QTest::newRow("words only") << u"없음"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestLinks::phoneUrl() {
    QFETCH(QString, number);
    QFETCH(QString, link);
    const QUrl url = links::phoneUrl(number);
    QCOMPARE(url.isEmpty(), link.isEmpty());
    QCOMPARE(url.toString(), link);
}

// Positive dx lies to the east and positive dy to the south, as on a screen. One level up halves
// the scale, so the factor against level 3 is 2^(3 − level): 906.03 px there become 453.01 at
// level 4, 1812.06 at level 2 and 3624.11 at level 1.
void TestLinks::mapOffset_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("centreLat");
    QTest::addColumn<double>("centreLng");
    QTest::addColumn<double>("pointLat");
    QTest::addColumn<double>("pointLng");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");

    // World width 32,617,000 px at level 3: 0.01° of longitude is 906.0278 px.
    QTest::newRow("same point") << 3 << 37.5665 << 126.978 << 37.5665 << 126.978 << 0.0 << 0.0;
    QTest::newRow("east, level 3") << 3 << 37.5 << 127.0 << 37.5 << 127.01 << 906.0277777777778 << 0.0;
    QTest::newRow("west, level 4 halves") << 4 << 37.5 << 127.0 << 37.5 << 126.99 << -453.0138888888889 << 0.0;
    QTest::newRow("level 2 doubles") << 2 << 37.5 << 127.0 << 37.5 << 127.01 << 1812.0555555555557 << 0.0;
    QTest::newRow("level 1, real power") << 1 << 0.0 << 0.0 << 0.0 << 0.01 << 3624.1111111111113 << 0.0;
    // Mercator y of 45° is 0.5 − ln((1 + sin 45°)/(1 − sin 45°))/(4π) world widths from the top.
    QTest::newRow("north of the equator") << 3 << 0.0 << 127.0 << 45.0 << 127.0 << 0.0 << -4575348.470936759;
    QTest::newRow("south of the centre") << 3 << 45.0 << 127.0 << 0.0 << 127.0 << 0.0 << 4575348.470936759;
    // Near the poles the sine is held at 0.9999.
    QTest::newRow("pole held") << 3 << 0.0 << 0.0 << 90.0 << 0.0 << 0.0 << -25705148.48903129;
    // The sine of 89.5° is about 0.99996, already above the limit, so the result equals that of
    // the pole. At 90° itself an unheld sine of 1 would make the logarithm's divisor zero.
    QTest::newRow("89.5 held too") << 3 << 0.0 << 0.0 << 89.5 << 0.0 << 0.0 << -25705148.48903129;
}

void TestLinks::mapOffset() {
    QFETCH(int, level);
    QFETCH(double, centreLat);
    QFETCH(double, centreLng);
    QFETCH(double, pointLat);
    QFETCH(double, pointLng);
    QFETCH(double, dx);
    QFETCH(double, dy);
    const QPointF p = links::mapOffsetPx(level, centreLat, centreLng, pointLat, pointLng);
    // The tolerance is a millionth of the expected offset, but at least 0.000001 px, so rows that
    // expect 0 still have room for rounding. A purely relative test would demand an exact zero
    // there. A failure prints all 17 digits.
    QVERIFY2(std::abs(p.x() - dx) < 1e-6 * std::max(1.0, std::abs(dx)), qPrintable(QString::number(p.x(), 'g', 17)));
    QVERIFY2(std::abs(p.y() - dy) < 1e-6 * std::max(1.0, std::abs(dy)), qPrintable(QString::number(p.y(), 'g', 17)));
}

// Below 1000 m the figure is rounded to tens of metres, from there on to tenths of a kilometre.
// The unrounded distance picks the unit, so 995.01 rounds up to 1000m and does not turn into
// 1.0km. Rows at a boundary sit 0.01 m above it, so that rounding in the conversion to degrees
// cannot push them below.
void TestLinks::distanceFigure_data() {
    QTest::addColumn<double>("metres"); // apart along a meridian
    QTest::addColumn<QString>("figure");
    QTest::newRow("same place") << 0.0 << u"0m"_s;
    QTest::newRow("4 m rounds down") << 4.9 << u"0m"_s;
    QTest::newRow("5 m rounds away from zero") << 5.01 << u"10m"_s;
    QTest::newRow("350 m") << 350.0 << u"350m"_s;
    QTest::newRow("344.9 m") << 344.9 << u"340m"_s;
    QTest::newRow("995 m gives 1000m") << 995.01 << u"1000m"_s;
    QTest::newRow("999.4 m gives 1000m") << 999.4 << u"1000m"_s;
    QTest::newRow("1000 m gives 1.0km") << 1000.01 << u"1.0km"_s;
    QTest::newRow("1234 m") << 1234.0 << u"1.2km"_s;
    QTest::newRow("1250 m rounds away from zero") << 1250.01 << u"1.3km"_s;
    QTest::newRow("15 km") << 15000.0 << u"15.0km"_s;
    QTest::newRow("99.96 km") << 99960.0 << u"100.0km"_s;
}

void TestLinks::distanceFigure() {
    QFETCH(double, metres);
    QFETCH(QString, figure);
    // Both points share a longitude, so the distance is the radius times the difference in
    // latitude, which metresNorth inverts. The second check swaps the points: the direction must
    // not matter.
    QCOMPARE(links::distanceFigure(37.0 + metresNorth(metres), 127.0, 37.0, 127.0), figure);
    QCOMPARE(links::distanceFigure(37.0, 127.0, 37.0 + metresNorth(metres), 127.0), figure);
}

void TestLinks::distanceText() {
    // City hall to Gangnam station: 8,792.9 m on the sphere.
    QCOMPARE(links::distanceText(37.5665, 126.978, 37.4979, 127.0276), std::optional(u"마트에서 8.8km"_s));
    // East-west at the latitude of Seoul: 352.55 m.
    QCOMPARE(links::distanceText(37.5665, 126.978, 37.5665, 126.982), std::optional(u"마트에서 350m"_s));
    // A distance of zero is still a distance and yields a text, unlike a missing coordinate below.
    QCOMPARE(links::distanceText(37.5665, 126.978, 37.5665, 126.978), std::optional(u"마트에서 0m"_s));
    QCOMPARE(links::distanceFigure(37.5665, 126.978, 37.4979, 127.0276), u"8.8km"_s);

    // Each of the four coordinates is left out in turn; one missing value is enough for no text at
    // all.
    const std::optional<double> none;
    QVERIFY(!links::distanceText(none, 126.978, 37.5, 127.0));
    QVERIFY(!links::distanceText(37.5665, none, 37.5, 127.0));
    QVERIFY(!links::distanceText(37.5665, 126.978, none, 127.0));
    QVERIFY(!links::distanceText(37.5665, 126.978, 37.5, none));
}

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
