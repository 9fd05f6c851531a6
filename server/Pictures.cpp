/*
 * Draws the street map and product pictures, and decodes, scales and re-encodes photos; each
 * result leaves as PNG bytes through one helper. The map painter takes road, park and river
 * positions in level-3 world pixels and converts them to image pixels, so neighbouring or
 * differently scaled images agree on where things lie. Layers are painted from the ground up, and
 * the later ones cover the earlier. Images and painters are local to each call, so calls share no
 * drawing state.
 */
#include "Pictures.h"

#include "MapGrid.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pictures {

namespace {

QByteArray png(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Draws one family of parallel lines of the map: for every k with k * spacing inside [from, to],
// calls draw(k * spacing), skipping multiples of `skipEvery` (drawn by a wider family).
template <class Draw> void eachLine(double from, double to, double spacing, double skipEvery, Draw draw) {
    // Starts at the multiple at or below from: with from 200 and spacing 90, the first line is at
    // 180. A line that falls outside the image is simply clipped.
    for (double k = std::floor(from / spacing); k * spacing <= to; ++k) {
        const double at = k * spacing;
        // With spacing 90 and skipEvery 450, the line at 450 is left to the wider family and 540
        // is drawn. The absolute value makes negative positions work alike.
        if (skipEvery > 0 && std::fmod(std::fabs(at), skipEvery) < 0.5)
            continue;
        draw(at);
    }
}

// Keeps the world position of the image's top left corner in _x0 and _y0, and the world pixels per
// image pixel in _f. The image must outlive the painter.
class MapPainter {
public:
    MapPainter(QImage &image, double lat, double lng, int level)
        : _p(&image), _w(image.width()), _h(image.height()), _f(mapgrid::unitsPerPixel(level)) {
        // Steps back half the image from the centre: at level 4, where _f is 2, an 800 pixel wide
        // image starts 800 world pixels west of it.
        _x0 = mapgrid::worldX(lng) - _w / 2.0 * _f;
        _y0 = mapgrid::worldY(lat) - _h / 2.0 * _f;
        _p.setRenderHint(QPainter::Antialiasing);
    }

    // The order decides what shows: parks hide the lanes inside their block, the river covers main
    // roads and diagonals, and the arterials come last so that they cross the water as bridges.
    void draw() {
        using namespace mapgrid;
        grid(kStreetSpacing, kMainSpacing, kStreetWidth, kStreet, false);
        parks();
        grid(kMainSpacing, kArterialSpacing, kMainWidth, kMainRoad, true);
        diagonals();
        river();
        grid(kArterialSpacing, 0, kArterialWidth, kArterial, true, 2);
    }

private:
    double px(double x) const { return (x - _x0) / _f; }
    double py(double y) const { return (y - _y0) / _f; }
    double xEnd() const { return _x0 + _w * _f; }
    double yEnd() const { return _y0 + _h * _f; }

    // A pen `width` world pixels wide, and at least `least` image pixels (roads stay visible far out).
    QPen pen(unsigned argb, double width, double least = 1) const {
        // A street 7 world pixels wide would be 0.875 image pixels at level 6, so the minimum
        // lifts it to 1.
        QPen p{QColor::fromRgba(argb), std::max(least, width / _f)};
        p.setCapStyle(Qt::FlatCap);
        return p;
    }

    void parks() {
        const double s = mapgrid::kMainSpacing;
        // Blocks under 6 image pixels are left out: at level 9 a block is about 7 pixels and is
        // drawn, at level 10 about 3.5 and is not.
        if (s / _f < 6)
            return;
        _p.setPen(Qt::NoPen);
        _p.setBrush(QColor::fromRgba(mapgrid::kPark));
        for (double col = std::floor(_x0 / s); col * s <= xEnd(); ++col)
            for (double row = std::floor(_y0 / s); row * s <= yEnd(); ++row)
                if (mapgrid::isPark((long long)col, (long long)row))
                    _p.drawRect(QRectF(px(col * s), py(row * s), s / _f, s / _f));
    }

    void grid(double spacing, double skipEvery, double width, unsigned colour, bool edged, double least = 1) {
        // Lines closer than 8 image pixels would merge into a flat colour. Lanes 90 apart are
        // 11.25 pixels apart at level 6 and still drawn, but about 5.6 at level 7 and left out.
        if (spacing / _f < 8)
            return;
        // Lets in roads whose centre lies just outside the image but whose width reaches into it.
        const double margin = width;
        auto lines = [&](const QPen &pen) {
            _p.setPen(pen);
            eachLine(_x0 - margin, xEnd() + margin, spacing, skipEvery,
                     [&](double x) { _p.drawLine(QLineF(px(x), -2, px(x), _h + 2)); });
            eachLine(_y0 - margin, yEnd() + margin, spacing, skipEvery,
                     [&](double y) { _p.drawLine(QLineF(-2, py(y), _w + 2, py(y))); });
        };
        // All edges go down before any fill, so the fills cover them at crossings and junctions
        // stay open. Adding 2 * _f world pixels leaves an edge of one image pixel on each side.
        if (edged)
            lines(pen(mapgrid::kRoadEdge, width + 2 * _f, least + 1));
        lines(pen(colour, width, least));
    }

    void diagonals() {
        using namespace mapgrid;
        if (kDiagonalSpacing / _f < 8)
            return;
        const double reach = kDiagonalWidth;
        auto draw = [&](const QPen &pen) {
            _p.setPen(pen);
            // x + y = c: in the image, px + py = (c - x0 - y0) / f.
            eachLine(_x0 + _y0 - reach, xEnd() + yEnd() + reach, kDiagonalSpacing, 0, [&](double c) {
                // t is the sum of the image coordinates along this line, so at y = -2 the x is t +
                // 2, and at y = _h + 2 it is t - _h - 2. Both ends lie beyond the image.
                const double t = (c - _x0 - _y0) / _f;
                _p.drawLine(QLineF(t + 2, -2, t - _h - 2, _h + 2));
            });
            // x - y = c + shift: in the image, px - py = (c + shift - x0 + y0) / f.
            eachLine(_x0 - yEnd() - kDiagonalShift - reach, xEnd() - _y0 - kDiagonalShift + reach, kDiagonalSpacing, 0,
                     [&](double c) {
                         // Here t is x minus y in the image, so x is t - 2 at the top end and t +
                         // _h + 2 at the bottom.
                         const double t = (c + kDiagonalShift - _x0 + _y0) / _f;
                         _p.drawLine(QLineF(t - 2, -2, t + _h + 2, _h + 2));
                     });
        };
        draw(pen(kRoadEdge, kDiagonalWidth + 2 * _f));
        draw(pen(kMainRoad, kDiagonalWidth));
    }

    void river() {
        using namespace mapgrid;
        const double centre = worldY(37.5390);
        // The centre line swings 380 world pixels either way; adding the full width leaves room to
        // spare before the river is skipped as out of view.
        const double reach = 380 + kRiverWidth;
        if (centre + reach < _y0 || centre - reach > yEnd())
            return;
        QPainterPath path;
        const int step = 4;
        // Samples the curve every 4 image pixels, from one step left of the image to beyond its
        // right edge, so the flat ends stay out of sight. The round joins below smooth the bends
        // between samples.
        for (int x = -step; x <= _w + step; x += step) {
            const QPointF point(x, py(riverY(_x0 + x * _f)));
            if (x == -step)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        _p.setBrush(Qt::NoBrush);
        QPen water = pen(kWater, kRiverWidth);
        water.setJoinStyle(Qt::RoundJoin);
        _p.setPen(water);
        _p.drawPath(path);
    }

    QPainter _p;
    int _w;
    int _h;
    double _f;
    double _x0 = 0;
    double _y0 = 0;
};

} // namespace

QByteArray map(double lat, double lng, int w, int h, int level) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgba(mapgrid::kGround));
    {
        // The inner scope ends the painter, and with it the painting, before the image is encoded.
        MapPainter painter(image, lat, lng, level);
        painter.draw();
    }
    return png(image);
}

QByteArray productPhoto(const QString &name, int variant) {
    const int side = 320;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Variants of one name lie 37 degrees of hue apart, wrapping at 360: a base hue of 350 becomes
    // 27 for variant 1.
    const int hue = int((qHash(name) + unsigned(variant) * 37u) % 360u);
    image.fill(QColor::fromHsl(hue, 120, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(28, 44, side - 56, side - 56));
    p.setBrush(QColor::fromHsl(hue, 150, 120));
    p.drawEllipse(QRectF(70, 86, side - 140, side - 140));
    p.setBrush(QColor::fromHsl((hue + 80) % 360, 140, 110));
    p.drawEllipse(QRectF(side / 2.0 + 10, 70, 44, 28));
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The first character stands in for a picture; an empty name leaves the disc blank.
    p.drawText(QRectF(70, 86, side - 140, side - 140), Qt::AlignCenter, name.left(1));
    // Needed because the painter is still in scope when the image is encoded.
    p.end();
    return png(image);
}

std::optional<QByteArray> checkedPhoto(const QByteArray &data) {
    QImage image;
    // Accepts whatever format Qt can decode. The upload's own bytes are not passed on, only the
    // decoded pixels.
    if (data.isEmpty() || !image.loadFromData(data) || image.isNull())
        return std::nullopt;
    // Shrinks to fit and never enlarges: 3200 × 800 becomes 1600 × 400.
    if (image.width() > kPhotoMaxSide || image.height() > kPhotoMaxSide)
        image = image.scaled(kPhotoMaxSide, kPhotoMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return png(image);
}

std::optional<QByteArray> thumbnail(const QByteArray &stored, int width) {
    QImage image;
    if (!image.loadFromData(stored, "PNG"))
        return std::nullopt;
    // The height follows from the width, so 1600 × 400 at width 320 gives 320 × 80. A narrower
    // picture is enlarged.
    return png(image.scaledToWidth(width, Qt::SmoothTransformation));
}

} // namespace pictures
