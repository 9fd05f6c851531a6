/*
 * Draws the map of one order's destination, as a small pressable picture or, when a zoom callback
 * is given, as the big map with zoom buttons and wheel. `refresh` works out the image's URL from
 * size and level and asks the loader for it; `_ticketChanged` follows the load and reports success
 * or failure to the shared `OrderMaps`. Painting puts the image, the destination's label and the
 * courier on top of each other, and relies on the destination being the image's centre. A zoom
 * goes out through the callback, and the new level is picked up by the next `refresh`.
 */
#include "OrderMap.h"

#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "config/Links.h"
#include "theme/Theme.h"
#include "widgets/Cover.h"
#include "widgets/FocusRing.h"
#include "widgets/Icons.h"
#include "widgets/ImageLoader.h"
#include "widgets/Spinner.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrlQuery>

namespace {

const theme::OrderDetailStyle &mapStyle() { return theme::current().orders.detail; }

// A round zoom button: black at 62 % with a white icon; at 28 % with a faded icon when disabled.
class ZoomButton final : public QAbstractButton {
public:
    ZoomButton(Icon icon, const QString &tip, QWidget *parent) : QAbstractButton(parent), _icon(icon) {
        setToolTip(tip);
        setAccessibleName(tip);
        setFixedSize(mapStyle().zoomSize, mapStyle().zoomSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus); // by Tab (Space presses it), never from a click
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &st = mapStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? st.zoomGround : st.zoomGroundDisabled);
        p.drawEllipse(QRectF(rect()));
        // Five eighths of the button in whole pixels: a 32 px button gets a 20 px icon with 6 px
        // on each side.
        const int side = width() * 5 / 8;
        p.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
                     icons::pixmap(_icon, side, isEnabled() ? st.zoomIcon : st.zoomIconDisabled, devicePixelRatioF()));
        focusRing::paint(p, *this, width() / 2.0 - 1);
    }

private:
    Icon _icon;
};

// The route button: an arrow, "길안내", and the distance from the mart in a lighter white.
class RouteButton final : public QAbstractButton {
public:
    RouteButton(const QString &distance, QWidget *parent) : QAbstractButton(parent), _distance(distance) {
        setText(QStringLiteral("길안내"));
        setObjectName(QStringLiteral("mapRoute"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        resize(sizeHint());
    }
    QString distance() const { return _distance; }
    QSize sizeHint() const override {
        const QFontMetricsF fm(mapStyle().routeFont);
        // Margin, icon, gap, text, margin. `paintEvent` uses the same 12, 16 and 6, so change them
        // together. A text 40 wide gives 12 + 16 + 6 + 40 + 12 = 86, and a distance part 30 wide
        // makes it 116.
        qreal w = 12 + 16 + 6 + fm.horizontalAdvance(text()) + 12;
        if (!_distance.isEmpty())
            w += fm.horizontalAdvance(QStringLiteral(" · ") + _distance);
        // Rounded up, since a fraction cut off could clip the end of the text: 85.2 becomes 86.
        return {int(std::ceil(w)), 32};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &st = mapStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(st.routeGround);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.drawPixmap(QPoint(12, (height() - 16) / 2),
                     icons::pixmap(Icon::navigate, 16, st.routeText, devicePixelRatioF()));
        p.setFont(st.routeFont);
        const QFontMetricsF fm(st.routeFont);
        qreal x = 12 + 16 + 6;
        p.setPen(st.routeText);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        x += fm.horizontalAdvance(text());
        if (!_distance.isEmpty()) {
            p.setPen(st.routeDistance);
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral(" · ") + _distance);
        }
        focusRing::paint(p, *this, 10);
    }

private:
    QString _distance;
};

} // namespace

// `onZoom` alone decides the kind of map. Without it the zoom buttons stay null, which `refresh`
// and `_place` test for, and a press on the area emits `opened`. `board` may be null; the area
// then has no courier to draw.
MapArea::MapArea(OrderMaps *maps, const OrderDetailBoard *board, const RadaOrder &order, int displayHeight,
                 std::function<void(int)> onZoom, QWidget *parent)
    : QWidget(parent), _maps(maps), _board(board), _order(order), _displayHeight(displayHeight),
      _onZoom(std::move(onZoom)) {
    const auto &st = mapStyle();
    if (_board)
        _spot = _board->spot();
    setObjectName(_onZoom ? QStringLiteral("bigMapArea") : QStringLiteral("smallMap"));
    setFixedHeight(displayHeight);
    setMinimumWidth(120);
    if (!_onZoom)
        setCursor(Qt::PointingHandCursor);
    _spinner = new Spinner(st.mapSpinner, this);
    _spinner->resize(st.mapSpinner.size + 4, st.mapSpinner.size + 4);
    _spinner->hide();
    const auto distance = links::distanceText(order.lat, order.lng, order.martLat, order.martLng);
    auto *route = new RouteButton(distance.value_or(QString()), this);
    _routeLabel = route->text() + (distance ? QStringLiteral(" · ") + *distance : QString());
    connect(route, &QAbstractButton::clicked, this, &MapArea::routePressed);
    _route = route;
    if (_onZoom) {
        _zoomIn = new ZoomButton(Icon::plus, QStringLiteral("당겨 보기"), this);
        _zoomOut = new ZoomButton(Icon::minus, QStringLiteral("넓게 보기"), this);
        _zoomIn->setObjectName(QStringLiteral("zoomIn"));
        _zoomOut->setObjectName(QStringLiteral("zoomOut"));
        // A lower level is a closer view, so zooming in passes -1 and zooming out +1.
        connect(_zoomIn, &QAbstractButton::clicked, this, [this] { _onZoom(-1); });
        connect(_zoomOut, &QAbstractButton::clicked, this, [this] { _onZoom(+1); });
    }
}

// The small map stays at level 3 whatever the big one is zoomed to; the shared level applies to
// the big map only.
int MapArea::level() const { return _onZoom && _maps ? _maps->level() : 3; }

// The constructor asks for no image because the width is not settled there; the first resize does
// it.
void MapArea::resizeEvent(QResizeEvent *) {
    refresh();
    _place();
}

// Can be called as often as wanted: it reads courier, size and level again, but starts a load only
// when the resulting URL differs from the present one.
void MapArea::refresh() {
    const int w = OrderMaps::snap(100, 200, 1600, width());
    const int h = OrderMaps::snap(50, 120, 700, _displayHeight);
    if (_board)
        _spot = _board->spot();
    if (_onZoom && _maps)
        _maps->setBigSize(QSize(w, h));
    if (_zoomIn) {
        _zoomIn->setEnabled(level() > OrderMaps::minLevel);
        _zoomOut->setEnabled(level() < OrderMaps::maxLevel);
    }
    // Both coordinates are dereferenced here, so a MapArea may only be made for an order that has
    // them. The URL holds the values from `snap`, not the raw size, so a resize that leaves both
    // results alone ends at the comparison below.
    const QString url = links::orderMapUrl(*_order.lat, *_order.lng, w, h, level());
    if (url == _url)
        return;
    // Set before the ticket is requested: `_ticketChanged` may run at the end of this very call
    // and stores `_url` as the order's last image, and `markerAt` scales by `_imageSize`.
    _url = url;
    _imageSize = QSize(w, h);
    _previous.reset();
    const QString last = _maps ? _maps->lastImage(_order.id) : QString();
    if (!last.isEmpty() && last != url) {
        // At the width it was loaded at, so that it comes from memory; drawn as soon as it is there.
        const int lastWidth = QUrlQuery(QUrl(last)).queryItemValue(QStringLiteral("w")).toInt();
        // A last URL with w=600 is asked for at 600; if `w` is missing or not a number, `toInt`
        // gives 0 and the present width is used instead.
        _previous = ImageLoader::i().get(QUrl(last), lastWidth > 0 ? lastWidth : w);
        connect(_previous.get(), &ImageTicket::changed, this, qOverload<>(&QWidget::update));
    }
    _ticket = ImageLoader::i().get(QUrl(url), w);
    connect(_ticket.get(), &ImageTicket::changed, this, &MapArea::_ticketChanged);
    // Called directly as well, because a ticket that was already loaded or failed when it was
    // handed out changed its state before the connection existed.
    _ticketChanged();
}

// The courier is not part of the image's URL, so a move needs a repaint but no new load.
void MapArea::spotMoved() {
    if (!_board)
        return;
    _spot = _board->spot();
    update();
}

void MapArea::_ticketChanged() {
    if (!_ticket)
        return;
    switch (_ticket->state()) {
    case ImageTicket::State::loading:
        _spinner->show();
        break;
    case ImageTicket::State::loaded:
        _spinner->hide();
        if (_maps)
            _maps->setLastImage(_order.id, _url);
        _previous.reset();
        break;
    case ImageTicket::State::failed: {
        _spinner->hide();
        // This can run inside `refresh`, and so inside a resize of this widget. Whoever reacts by
        // removing the map area has to wait for the event loop, as OrderDetail does with its zero
        // timer.
        if (_maps)
            _maps->markDead(_order); // the pane leaves this destination's map out from now on
        break;
    }
    }
    update();
}

// The route button sits bottom right, the zoom buttons top right under each other with 5 px
// between. With a width of 400, an inset of 10 and a zoom size of 32 they are at x = 358, y = 10
// and y = 47.
void MapArea::_place() {
    const auto &st = mapStyle();
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _route->resize(_route->sizeHint());
    _route->move(width() - st.mapInset - _route->width(), height() - st.mapInset - _route->height());
    if (_zoomIn) {
        _zoomIn->move(width() - st.mapInset - st.zoomSize, st.mapInset);
        _zoomOut->move(width() - st.mapInset - st.zoomSize, st.mapInset + st.zoomSize + 5);
    }
}

std::optional<QPointF> MapArea::markerAt() const {
    // The size is empty until the first `refresh`; going on would divide by zero below.
    if (!_spot || !_order.lat || !_order.lng || _imageSize.isEmpty())
        return std::nullopt;
    const CourierSpot &spot = *_spot;
    const QPointF d = links::mapOffsetPx(level(), *_order.lat, *_order.lng, spot.lat, spot.lng);
    // The larger ratio is the scale at which the image covers the area, and the marker must use
    // the same one. For an area of 600 x 300 and an image of 600 x 200 it is max(1, 1.5) = 1.5. An
    // offset of (100, -40) then becomes (150, -60), and the marker lands at (450, 90). An offset
    // of 220 across becomes 330, beyond the half width of 300, so nothing is drawn.
    const qreal s = qMax(qreal(width()) / _imageSize.width(), qreal(height()) / _imageSize.height());
    if (std::abs(d.x() * s) > width() / 2.0 || std::abs(d.y() * s) > height() / 2.0)
        return std::nullopt; // outside the part that is shown
    return QPointF(width() / 2.0 + d.x() * s, height() / 2.0 + d.y() * s);
}

void MapArea::paintEvent(QPaintEvent *) {
    const auto &st = mapStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), st.mapRadius, st.mapRadius);
    p.setClipPath(shape);
    // This ground stays visible for as long as neither the image nor the previous one is loaded.
    p.fillRect(rect(), st.mapGround);
    // The image covers the area, the rest cut off by the rounded clip.
    if (_ticket && _ticket->state() == ImageTicket::State::loaded)
        paintCover(p, QRectF(rect()), _ticket->image());
    else if (_ticket && _ticket->state() == ImageTicket::State::loading && _previous &&
             _previous->state() == ImageTicket::State::loaded)
        paintCover(p, QRectF(rect()), _previous->image());

    // "배달 장소" just above the destination, the image's centre.
    const QString place = QStringLiteral("배달 장소");
    const QFontMetricsF fm(st.mapLabelFont);
    const QSizeF label(fm.horizontalAdvance(place) + 16, fm.height() + 8);
    // Centred across and lifted by `mapLabelRaise`: in an area of 400 x 200 with a raise of 20, a
    // label of 80 x 24 starts at (160, 68).
    const QRectF labelBox(
        QPointF(width() / 2.0 - label.width() / 2, height() / 2.0 - st.mapLabelRaise - label.height() / 2), label);
    p.setPen(Qt::NoPen);
    p.setBrush(st.mapLabelGround);
    p.drawRoundedRect(labelBox, 8, 8);
    p.setFont(st.mapLabelFont);
    p.setPen(st.mapLabelText);
    p.drawText(labelBox, Qt::AlignCenter, place);

    // The courier: a pill "배달 중" over a dot with a white ring.
    if (const auto at = markerAt()) {
        const qreal dot = st.courierDot;
        const QFontMetricsF cf(st.courierFont);
        const QString text = QStringLiteral("배달 중");
        const QSizeF pill(cf.horizontalAdvance(text) + 12, cf.height() + 4);
        // Pill, gap and dot are centred on the marker's point as one block. With a pill 20 high
        // and a dot of 12 the total is 35, so for y = 100 the pill runs from 82.5 to 102.5 and the
        // dot's centre is at 111.5.
        const qreal total = pill.height() + 3 + dot;
        const QPointF top(at->x(), at->y() - total / 2);
        const QRectF pillBox(QPointF(top.x() - pill.width() / 2, top.y()), pill);
        p.setPen(Qt::NoPen);
        p.setBrush(st.courier);
        p.drawRoundedRect(pillBox, pill.height() / 2, pill.height() / 2);
        p.setFont(st.courierFont);
        p.setPen(Qt::white);
        p.drawText(pillBox, Qt::AlignCenter, text);
        const QPointF centre(at->x(), pillBox.bottom() + 3 + dot / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40)); // the soft shadow
        // Three filled circles from back to front, each smaller than the last, leave the shadow
        // and the ring visible at the edges. A dot of 12 with a ring of 2 gives radii 9, 8 and 6.
        p.drawEllipse(centre + QPointF(0, 1.5), dot / 2 + st.courierRing + 1, dot / 2 + st.courierRing + 1);
        p.setBrush(Qt::white);
        p.drawEllipse(centre, dot / 2 + st.courierRing, dot / 2 + st.courierRing);
        p.setBrush(st.courier);
        p.drawEllipse(centre, dot / 2, dot / 2);
    }
}

// Acts on release and only inside the area, so a press can be called off by dragging out before
// letting go.
void MapArea::mouseReleaseEvent(QMouseEvent *e) {
    // The small map opens the big one (the route button takes its own presses).
    if (!_onZoom && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT opened();
}

void MapArea::wheelEvent(QWheelEvent *e) {
    if (!_onZoom || !_maps) {
        // The base class ignores the event, so over the small map the wheel goes on to the parent
        // and scrolls the column.
        QWidget::wheelEvent(e);
        return;
    }
    // Accepted before the rate check, so that turns dropped by it do not reach the parent either.
    e->accept();
    if (!_maps->wheelStep(QDateTime::currentDateTime()))
        return; // at most one level per 180 ms
    // A turn away from the owner (a negative scroll amount) zooms in; towards, or sideways, out.
    _onZoom(e->angleDelta().y() > 0 ? -1 : +1);
}
