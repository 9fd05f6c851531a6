#pragma once
// The map of an order's destination: the map image (the service's rendering centred on the
// destination), the "배달 장소" label over the destination, the courier's marker where the last poll
// saw them, the route button and, on the big map, the zoom buttons. The image's size follows the
// area's width in steps (`OrderMaps::snap`), so that nearby widths ask for the same address; while a
// new image loads the last one of the order stays under a small spinner. The area reads the maps'
// state (`OrderMaps`) and the courier's position (`OrderDetailBoard::spot`) and reports presses.

#include "AppExport.h"
#include "models/Order.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ImageTicket;
class OrderDetailBoard;
class OrderMaps;
class Spinner;
class QAbstractButton;

class APP_EXPORT MapArea final : public QWidget {
    Q_OBJECT
public:
    // `onZoom` is given for the big map only (zoom buttons, the wheel, the level of the big map).
    MapArea(OrderMaps *maps, const OrderDetailBoard *board, const RadaOrder &order, int displayHeight,
            std::function<void(int)> onZoom, QWidget *parent = nullptr);

    // The image asked for now, its size and level.
    QString imageUrl() const { return _url; }
    QSize imageSize() const { return _imageSize; }
    int level() const;
    bool zoomable() const { return bool(_onZoom); }
    // Where the courier's marker is drawn (its centre, in the area), or none when it is not drawn.
    std::optional<QPointF> markerAt() const;
    QAbstractButton *routeButton() const { return _route; }
    // The route button's words: "길안내", then " · " and the distance from the mart when it is known.
    QString routeLabel() const { return _routeLabel; }
    QAbstractButton *zoomInButton() const { return _zoomIn; }
    QAbstractButton *zoomOutButton() const { return _zoomOut; }

    // Asks for the image that fits the area now (after a zoom).
    void refresh();
    // Draws the courier where the board saw them last.
    void spotMoved();

Q_SIGNALS:
    // The small map was pressed (to open the big one).
    void opened();
    // The route button was pressed.
    void routePressed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void _place();
    void _ticketChanged();

    QPointer<OrderMaps> _maps; // the big map's dialog may outlive the pane
    QPointer<const OrderDetailBoard> _board;
    std::optional<CourierSpot> _spot; // the courier as it was when the area was last drawn anew
    RadaOrder _order;
    int _displayHeight;
    std::function<void(int)> _onZoom;
    QString _url;
    QSize _imageSize;
    std::shared_ptr<ImageTicket> _ticket;
    std::shared_ptr<ImageTicket> _previous; // the last image of the order shown while a new one loads
    Spinner *_spinner = nullptr;
    QAbstractButton *_route = nullptr;
    QString _routeLabel;
    QAbstractButton *_zoomIn = nullptr;
    QAbstractButton *_zoomOut = nullptr;
};
