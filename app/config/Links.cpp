/*
 * Builds addresses and figures from plain values. The address builders share `numberText` for
 * coordinates and the two encoders for text, so neither the locale nor special characters can
 * alter an address's structure. The map offset and the distance are computed separately, the first
 * on the Mercator plane and the second on a sphere.
 */
#include "Links.h"

#include "Config.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace links {

QString numberText(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? u"NaN"_s : (v > 0 ? u"Infinity"_s : u"-Infinity"_s);
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(u'.'))
        s += ".0"_L1;
    return s;
}

QString queryComponent(const QString &s) {
    QByteArray encoded = QUrl::toPercentEncoding(s);
    // Encoding has already turned a real plus into %2B, so each "+" now stands for a blank: "a+b
    // c" gives "a%2Bb+c".
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

QString uriComponent(const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "!*'()")); }

QString thumbUrl(const QString &src, int width) {
    if (src.isEmpty())
        return {};
    if (!src.startsWith("/uploads/"_L1) && !src.startsWith("http"_L1))
        return config::apiBaseUrl() + src;
    // The whole source becomes one query value, its slashes encoded too: "/uploads/a b.jpg" is
    // sent as "%2Fuploads%2Fa+b.jpg".
    return config::apiBaseUrl() + "/marts/photo-thumb?src="_L1 + queryComponent(src) + "&w="_L1 +
           QString::number(width);
}

QString orderMapUrl(double lat, double lng, int w, int h, int level) {
    return config::apiBaseUrl() + "/marts/map?lat="_L1 + numberText(lat) + "&lng="_L1 + numberText(lng) + "&w="_L1 +
           QString::number(w) + "&h="_L1 + QString::number(h) + "&level="_L1 + QString::number(level);
}

QString kakaoRouteUrl(const QString &name, double lat, double lng) {
    // Commas separate the three parts. One inside the name is encoded as %2C and cannot be taken
    // for a separator.
    return config::mapUrl() + "/link/to/"_L1 + uriComponent(name) + u',' + numberText(lat) + u',' + numberText(lng);
}

QUrl phoneUrl(const QString &number) {
    static const QRegularExpression notDialled(QStringLiteral("[^0-9+]"));
    const QString dialled = QString(number).remove(notDialled);
    if (dialled.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(dialled);
    return url;
}

namespace {
constexpr double pi = std::numbers::pi;

// Web Mercator y of a latitude, in world widths from the top.
double mercatorY(double latDeg) {
    // At a pole the sine is ±1 and the logarithm below would be infinite; the clamp keeps the
    // result finite.
    const double s = std::clamp(std::sin(latDeg * pi / 180), -0.9999, 0.9999);
    return 0.5 - std::log((1 + s) / (1 - s)) / (4 * pi);
}
} // namespace

QPointF mapOffsetPx(int level, double centreLat, double centreLng, double pointLat, double pointLng) {
    // The world's width in pixels halves with each level up: 32,617,000 at level 3, 16,308,500 at
    // level 4. At level 3, a point 0.01° east of the centre lies about 906 pixels to the right.
    const double world = 32'617'000.0 / std::pow(2.0, level - 3);
    return {(pointLng - centreLng) / 360 * world, (mercatorY(pointLat) - mercatorY(centreLat)) * world};
}

QString distanceFigure(double latA, double lngA, double latB, double lngB) {
    const double rad = pi / 180;
    const double la = latA * rad, oa = lngA * rad, lb = latB * rad, ob = lngB * rad;
    const double sLat = std::sin((la - lb) / 2), sLng = std::sin((oa - ob) / 2);
    // The haversine formula, which stays accurate for the short distances usual here.
    const double h = sLat * sLat + std::cos(lb) * std::cos(la) * sLng * sLng;
    const double d = 12'742'000.0 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
    // 1234 m gives 12 hundreds, so "1.2km"; 2000 m gives "2.0km"; 347 m gives 35 tens, so "350m".
    if (d >= 1000)
        return numberText(std::round(d / 100) / 10) + "km"_L1;
    return QString::number(qint64(std::round(d / 10)) * 10) + u'm';
}

std::optional<QString> distanceText(std::optional<double> latA, std::optional<double> lngA, std::optional<double> latB,
                                    std::optional<double> lngB) {
    // Tests presence, not value: a coordinate of 0 is a real position.
    if (!latA || !lngA || !latB || !lngB)
        return std::nullopt;
    return u"마트에서 "_s + distanceFigure(*latA, *lngA, *latB, *lngB);
}

} // namespace links
