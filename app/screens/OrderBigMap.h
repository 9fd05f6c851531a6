#pragma once
// The big map of an order's destination, in a dialog as wide as the window allows (at most 1100):
// the address and a close button above the zoomable map with its route button. A zoom goes to the
// board, which says which image is worth loading ahead; the route goes to the board too, which
// tells the pane when it could not be opened.

#include "AppExport.h"
#include "models/Order.h"

#include <QPointer>
#include <QWidget>

class Button;
class MapArea;
class OrderDetailBoard;

class APP_EXPORT OrderBigMap final : public QWidget {
    Q_OBJECT
public:
    // Opens the big map of `order` over the window of `pane`.
    static void open(QWidget *pane, OrderDetailBoard *board, const RadaOrder &order);

private:
    OrderBigMap(QWidget *pane, OrderDetailBoard *board, const RadaOrder &order);
    void _zoom(int step);

    QPointer<QWidget> _pane;
    QPointer<OrderDetailBoard> _board;
    MapArea *_map = nullptr;
    Button *_close = nullptr;
};
