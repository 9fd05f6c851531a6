/*
 * Draws the icons as vector shapes and hands them out as cached pixmaps. A request first looks in
 * the cache; on a miss a transparent pixmap is made, the painter is scaled to the 24-unit grid,
 * and one large switch builds the shape from small path helpers. Filled forms rely on erasing
 * pixels, so the order of drawing matters within a case. The widget at the end keeps only its
 * icon, size and colour, and asks for the pixmap at each paint.
 */
#include "Icons.h"

#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <unordered_map>

namespace {

// Line width in grid units, so it scales with the icon: at 48 logical pixels a line is 3.8 pixels
// wide. Half of it, 0.95, lies outside the path, which is why shapes keep some distance from the
// edges 0 and 24.
constexpr qreal stroke = 1.9;

QPainterPath roundedRect(qreal x1, qreal y1, qreal x2, qreal y2, qreal r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), r, r);
    return p;
}

QPainterPath line(QPointF a, QPointF b) {
    QPainterPath p(a);
    p.lineTo(b);
    return p;
}

// Joins the points in order; `closed` adds the side back to the first point, with a proper join
// there instead of two round ends. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false) {
    QPainterPath p;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    if (closed)
        p.closeSubpath();
    return p;
}

// An arc around `c` of radius r from `start` degrees over `span` degrees (counter-clockwise, 0 = east).
QPainterPath arc(QPointF c, qreal r, qreal start, qreal span) {
    QPainterPath p;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Moves to the start of the arc first; without it arcTo would draw a straight line from the
    // path's origin to the arc.
    p.arcMoveTo(box, start);
    p.arcTo(box, start, span);
    return p;
}

// A sheet with a torn lower edge: the bottom points alternate between y 20.8 and 19.3, from right
// to left. The outlined and the filled icon share this path, so both have the same silhouette.
QPainterPath receipt() {
    return polyline({{5, 3.2},
                     {19, 3.2},
                     {19, 20.8},
                     {16.67, 19.3},
                     {14.33, 20.8},
                     {12, 19.3},
                     {9.67, 20.8},
                     {7.33, 19.3},
                     {5, 20.8}},
                    true);
}

// Eight teeth, one for each 45 degrees. The tooth at angle a climbs from the inner radius at a -
// 14 to the outer one at a - 9, runs flat to a + 9 and is back down at a + 14, so its sides slope.
QPainterPath gear() {
    QPainterPath p;
    const QPointF c(12, 12);
    const qreal outer = 10, inner = 7.4;
    // A point at `deg` degrees and distance `r` from the centre. The y axis points down here, so
    // growing angles run clockwise on screen, the opposite of `arc`.
    auto at = [&](qreal deg, qreal r) {
        return c + QPointF(r * qCos(qDegreesToRadians(deg)), r * qSin(qDegreesToRadians(deg)));
    };
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * 45.0;
        const QPointF first = at(a - 14, inner);
        if (i == 0)
            p.moveTo(first);
        else
            p.lineTo(first);
        p.lineTo(at(a - 9, outer));
        p.lineTo(at(a + 9, outer));
        p.lineTo(at(a + 14, inner));
        // Halfway to the next tooth (22.5 of 45 degrees) the outline dips to 7.25, so that the
        // valley looks rounded rather than straight.
        p.lineTo(at(a + 22.5, inner - 0.15));
    }
    p.closeSubpath();
    return p;
}

QPainterPath speaker() {
    return polyline({{3.5, 9.3}, {7.6, 9.3}, {12.4, 5}, {12.4, 19}, {7.6, 14.7}, {3.5, 14.7}}, true);
}

// Paints the icon in `color` into `p`, whose coordinates are the 24-unit grid. Parts drawn with
// `cut` punch holes through what is drawn before them (the filled forms' inner lines).
void draw(QPainter &p, Icon icon, const QColor &color) {
    // Captured by `outline` and `fill`, which set pen and brush themselves at each call. They do
    // not restore the painter, so code below that paints directly has to set both first.
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto outline = [&](const QPainterPath &path) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // Strokes the edge as well as filling it, so a filled form reaches 0.95 beyond its path and is
    // as large as its outlined twin.
    auto fill = [&](const QPainterPath &path) {
        p.setPen(pen);
        p.setBrush(color);
        p.drawPath(path);
    };
    // Erases along the path instead of painting: in Clear mode the pen's black has no effect, only
    // its coverage counts. This needs a target with an alpha channel, and it erases whatever is
    // already there, so parts that must stay whole are drawn afterwards. The save and restore keep
    // the mode from leaking into the next part.
    auto cut = [&](const QPainterPath &path, qreal width = stroke) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    };
    // Erases the inside of the path without a pen, so the hole has exactly the size of the path.
    auto cutFilled = [&](const QPainterPath &path) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(path);
        p.restore();
    };

    // There is no default case: a new icon needs its own case here, or its pixmap stays empty.
    switch (icon) {
    case Icon::store: {
        // awning with scallops, the shop's walls and its door
        QPainterPath awning;
        awning.moveTo(3, 9);
        awning.lineTo(4.6, 3.8);
        awning.lineTo(19.4, 3.8);
        awning.lineTo(21, 9);
        // Three scallops from right to left, each 6 wide: the pen stands at x 21, and k = 2, 1, 0
        // end the curves at 15, 9 and 3, which is the starting point again. Control points at 11.6
        // make a curve sag to about 10.95 (9 plus three quarters of 2.6).
        for (int k = 2; k >= 0; --k) {
            const qreal x = 3 + 6 * k;
            awning.cubicTo(QPointF(x + 6 - 0.6, 11.6), QPointF(x + 0.6, 11.6), QPointF(x, 9));
        }
        awning.closeSubpath();
        fill(awning);
        // Thinner than the usual line, so that the two folds do not break the awning into pieces.
        cut(line({9, 4.8}, {8.2, 8.4}), 1.1);
        cut(line({15, 4.8}, {15.8, 8.4}), 1.1);
        // The walls start at 11.8, about where the stroke of the scallops ends (10.95 + 0.95), so
        // they seem to hang from the awning.
        outline(polyline({{4.8, 11.8}, {4.8, 20.2}, {19.2, 20.2}, {19.2, 11.8}}));
        outline(polyline({{10, 20.2}, {10, 15}, {14, 15}, {14, 20.2}}));
        break;
    }
    case Icon::orders:
        outline(receipt());
        outline(line({8.6, 8.2}, {15.4, 8.2}));
        outline(line({8.6, 11.8}, {15.4, 11.8}));
        outline(line({8.6, 15.4}, {12.6, 15.4}));
        break;
    case Icon::ordersOn:
        fill(receipt());
        cut(line({8.6, 8.2}, {15.4, 8.2}));
        cut(line({8.6, 11.8}, {15.4, 11.8}));
        cut(line({8.6, 15.4}, {12.6, 15.4}));
        break;
    case Icon::stats:
    case Icon::statsOn: {
        // The bars share the baseline 20.2 and differ in their top edge; both forms of the icon
        // use the same three paths.
        const QPainterPath bars[] = {roundedRect(4, 12.5, 8, 20.2, 1.2), roundedRect(10, 4, 14, 20.2, 1.2),
                                     roundedRect(16, 8.5, 20, 20.2, 1.2)};
        for (const auto &b : bars)
            icon == Icon::stats ? outline(b) : fill(b);
        break;
    }
    case Icon::products:
    case Icon::productsOn: {
        const QPainterPath lid = roundedRect(2.8, 4, 21.2, 8.4, 1.4);
        const QPainterPath body = roundedRect(4.4, 8.4, 19.6, 20.4, 1.6);
        if (icon == Icon::products) {
            outline(lid);
            outline(body);
            outline(line({10, 12.2}, {14, 12.2}));
        } else {
            fill(body);
            // The order makes the seam: the body is filled, a band from 7.1 to 9.7 is erased, then
            // the lid is filled over it down to 9.35. What stays clear is a thin slit under the
            // lid. Erasing after the lid would eat into the lid.
            cut(line({3, 8.4}, {21, 8.4}), 2.6);
            fill(lid);
            cut(line({10, 12.6}, {14, 12.6}));
        }
        break;
    }
    case Icon::settings: {
        outline(gear());
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
        outline(hole);
        break;
    }
    case Icon::settingsOn: {
        fill(gear());
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
        cutFilled(hole);
        break;
    }
    case Icon::volume:
        fill(speaker());
        // Both sound waves are centred on the speaker's right edge and open to the east: from -50
        // degrees over 100 gives -50 to 50, symmetric about the horizontal.
        outline(arc({12.4, 12}, 4.2, -50, 100));
        outline(arc({12.4, 12}, 8.0, -52, 104));
        break;
    case Icon::volumeOff:
        fill(speaker());
        outline(line({15.8, 9.4}, {21, 14.6}));
        outline(line({21, 9.4}, {15.8, 14.6}));
        break;
    case Icon::bell: {
        QPainterPath body;
        body.moveTo(4.6, 17.4);
        body.lineTo(6.4, 15.2);
        body.lineTo(6.4, 10.8);
        body.cubicTo(6.4, 7.4, 8.8, 5, 12, 5);
        body.cubicTo(15.2, 5, 17.6, 7.4, 17.6, 10.8);
        body.lineTo(17.6, 15.2);
        body.lineTo(19.4, 17.4);
        body.closeSubpath();
        outline(body);
        outline(line({12, 3}, {12, 5}));
        // From 200 degrees over 140 ends at 340, so the arc is centred on 270, straight down: the
        // clapper below the bell.
        outline(arc({12, 18.4}, 2.4, 200, 140));
        break;
    }
    case Icon::keyboard: {
        outline(roundedRect(2.6, 6, 21.4, 18, 2.2));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Two rows of five keys: 1.6 wide in steps of 2.9, so 1.3 stays free between them, and the
        // last one ends at 5.6 + 11.6 + 1.6 = 18.8.
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 5; ++k)
                p.drawRoundedRect(QRectF(5.6 + 2.9 * k, 8.8 + 2.8 * row, 1.6, 1.5), 0.4, 0.4);
        outline(line({8.4, 15}, {15.6, 15}));
        break;
    }
    case Icon::wifiOff: {
        const QPointF c(12, 19.2);
        // Three arcs around the dot at the bottom, each from 45 to 135 degrees, so they open
        // upwards.
        outline(arc(c, 4.6, 45, 90));
        outline(arc(c, 9.2, 45, 90));
        outline(arc(c, 13.6, 45, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, 1.5, 1.5);
        // A band of 4.94 is erased along the slash before the slash itself, 1.9 wide, is drawn
        // into it. That leaves a gap of about 1.5 on each side, which keeps the slash apart from
        // the arcs it crosses.
        cut(line({3.4, 2.6}, {20.6, 20.6}), stroke * 2.6);
        outline(line({3.6, 3.2}, {20.4, 20.6}));
        break;
    }
    case Icon::download:
        outline(line({12, 3.6}, {12, 14.6}));
        outline(polyline({{7.6, 10.4}, {12, 14.8}, {16.4, 10.4}}));
        outline(polyline({{4, 15.2}, {4, 19.6}, {20, 19.6}, {20, 15.2}}));
        break;
    case Icon::basket:
        outline(polyline({{3.2, 9.4}, {20.8, 9.4}, {18.6, 20}, {5.4, 20}}, true));
        outline(polyline({{7.4, 9.4}, {10.4, 3.8}}));
        outline(polyline({{16.6, 9.4}, {13.6, 3.8}}));
        outline(line({9.4, 13}, {9.4, 16.6}));
        outline(line({14.6, 13}, {14.6, 16.6}));
        break;
    case Icon::phone: {
        QPainterPath handset;
        handset.moveTo(6.6, 3.6);
        handset.lineTo(9.4, 3.6);
        handset.lineTo(10.8, 7.8);
        handset.lineTo(8.8, 9.4);
        handset.cubicTo(9.8, 11.6, 12.4, 14.2, 14.6, 15.2);
        handset.lineTo(16.2, 13.2);
        handset.lineTo(20.4, 14.6);
        handset.lineTo(20.4, 17.4);
        handset.cubicTo(20.4, 19, 19, 20.4, 17.4, 20.4);
        handset.cubicTo(10.6, 20, 4, 13.4, 3.6, 6.6);
        handset.cubicTo(3.6, 5, 5, 3.6, 6.6, 3.6);
        handset.closeSubpath();
        outline(handset);
        break;
    }
    case Icon::pin: {
        QPainterPath drop;
        drop.moveTo(12, 21.2);
        drop.cubicTo(7, 15.6, 5, 12.4, 5, 9.6);
        drop.cubicTo(5, 5.6, 8.2, 2.8, 12, 2.8);
        drop.cubicTo(15.8, 2.8, 19, 5.6, 19, 9.6);
        drop.cubicTo(19, 12.4, 17, 15.6, 12, 21.2);
        // The two halves mirror each other around x 12 (5 and 19, 7 and 17); move a point on one
        // side and its partner has to move too.
        drop.closeSubpath();
        outline(drop);
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 9.6), 2.6, 2.6);
        outline(dot);
        break;
    }
    case Icon::plusCircle: {
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9, 9);
        outline(ring);
        outline(line({12, 7.8}, {12, 16.2}));
        outline(line({7.8, 12}, {16.2, 12}));
        break;
    }
    case Icon::checkCircle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Painted without a pen, so the radius is 10: nearly that of the ring icons, whose radius
        // of 9 plus half the stroke gives 9.95.
        p.drawEllipse(QPointF(12, 12), 10, 10);
        cut(polyline({{7.4, 12.4}, {10.6, 15.4}, {16.8, 8.8}}), stroke * 1.1);
        break;
    }
    case Icon::cancelCircle: {
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9, 9);
        outline(ring);
        outline(line({8.8, 8.8}, {15.2, 15.2}));
        outline(line({15.2, 8.8}, {8.8, 15.2}));
        break;
    }
    case Icon::check:
        outline(polyline({{5.4, 12.6}, {10, 17}, {18.8, 7.6}}));
        break;
    case Icon::plus:
        outline(line({12, 5}, {12, 19}));
        outline(line({5, 12}, {19, 12}));
        break;
    case Icon::minus:
        outline(line({5, 12}, {19, 12}));
        break;
    case Icon::navigate:
        fill(polyline({{20, 4}, {4, 11}, {11.2, 12.8}, {13, 20}}, true));
        break;
    case Icon::scooter: {
        QPainterPath wheel1, wheel2;
        wheel1.addEllipse(QPointF(6, 17), 2.6, 2.6);
        wheel2.addEllipse(QPointF(18, 17), 2.6, 2.6);
        outline(wheel1);
        outline(wheel2);
        outline(polyline({{8.6, 17}, {15.4, 17}, {14, 9}, {11, 9}}));
        outline(polyline({{14, 9}, {16.4, 6}, {18.6, 6}}));
        outline(polyline({{15.2, 12.6}, {18, 14.4}}));
        break;
    }
    case Icon::close:
        outline(line({6, 6}, {18, 18}));
        outline(line({18, 6}, {6, 18}));
        break;
    case Icon::search: {
        QPainterPath lens;
        lens.addEllipse(QPointF(10.5, 10.5), 6.2, 6.2);
        outline(lens);
        // The handle starts just outside the middle line of the lens, whose lower right point is
        // at 10.5 + 6.2 × 0.707 ≈ 14.9, and inside its stroke, so the two join without a gap.
        outline(line({15.1, 15.1}, {20, 20}));
        break;
    }
    case Icon::image: {
        outline(roundedRect(3.5, 4.5, 20.5, 19.5, 2.6));
        outline(polyline({{4, 17.2}, {9.2, 11.8}, {13, 15.6}, {15.4, 13.2}, {20, 17.8}}));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(15.6, 9), 1.7, 1.7);
        break;
    }
    case Icon::errorOutline: {
        QPainterPath ring;
        ring.addEllipse(QPointF(12, 12), 9, 9);
        outline(ring);
        outline(line({12, 7.4}, {12, 13}));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.4), 1.2, 1.2);
        break;
    }
    case Icon::logout:
        outline(polyline({{12.5, 4}, {5.5, 4}, {5.5, 20}, {12.5, 20}}));
        outline(line({10.5, 12}, {20, 12}));
        outline(polyline({{16.5, 8.5}, {20, 12}, {16.5, 15.5}}));
        break;
    case Icon::printer:
        outline(polyline({{7, 8.4}, {7, 3.6}, {17, 3.6}, {17, 8.4}}));
        outline(polyline({{7, 17},
                          {4.6, 17},
                          {3.6, 16},
                          {3.6, 9.6},
                          {4.8, 8.4},
                          {19.2, 8.4},
                          {20.4, 9.6},
                          {20.4, 16},
                          {19.4, 17},
                          {17, 17}}));
        outline(roundedRect(7, 13.6, 17, 20.4, 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(17, 11.4), 1, 1);
        break;
    case Icon::speaking: {
        QPainterPath head;
        head.addEllipse(QPointF(8.5, 8.5), 3.3, 3.3);
        outline(head);
        // The upper half of a circle around (8.5, 21): the shoulders, with their top at y 15. The
        // waves after it share their centre with the head.
        outline(arc({8.5, 21}, 6, 0, 180));
        outline(arc({8.5, 8.5}, 7.2, -38, 76));
        outline(arc({8.5, 8.5}, 10.8, -34, 68));
        break;
    }
    }
}

} // namespace

namespace icons {

// Paints on the first request and copies from the cache afterwards. Call it from the GUI thread
// only: pixmaps belong to it, and the cache has no lock.
QPixmap pixmap(Icon icon, int size, const QColor &color, qreal dpr) {
    // Drawn once per icon, size, colour and pixel ratio: the app shows a few dozen of them, over and
    // over (every repaint of the rail, the top bar and the list rows).
    struct Key {
        Icon icon;
        int size;
        QRgb color;
        qreal dpr;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const noexcept { return qHashMulti(0, int(k.icon), k.size, k.color, k.dpr); }
    };
    static std::unordered_map<Key, QPixmap, KeyHash> drawn;
    // The colour goes in with its alpha, so a translucent tint and the solid colour are separate
    // entries.
    const Key key{icon, size, color.rgba(), dpr};
    if (const auto it = drawn.find(key); it != drawn.end())
        return it->second;
    // The pixmap holds device pixels: size 24 at a ratio of 1.5 makes 36 by 36. With the ratio set
    // before the painter opens, painting stays in logical pixels, and the scale below needs only
    // size / 24.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content; this empties it and gives it the alpha channel that the
    // erasing parts need.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, icon, color);
    p.end();
    // Checked before the insert, so the cache holds at most 513 pixmaps; the next new one empties
    // it and starts again at one. Pixmaps already handed out stay valid, as they share their data.
    if (drawn.size() > 512)
        drawn.clear(); // never grows without bound, whatever colours come
    drawn.emplace(key, pm);
    return pm;
}

} // namespace icons

IconView::IconView(Icon icon, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), _icon(icon), _size(size), _color(color) {
    setFixedSize(size, size);
    // Presses go to whatever lies beneath, so an icon placed on a button does not swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(Icon icon) {
    if (icon == _icon)
        return;
    _icon = icon;
    update();
}

void IconView::setColor(const QColor &color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

void IconView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The pixel ratio is read at each paint, so the icon stays sharp after the window moves to a
    // screen with another one.
    p.drawPixmap(0, 0, icons::pixmap(_icon, _size, _color, devicePixelRatioF()));
}
