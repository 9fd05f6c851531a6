#pragma once
// The scrolling content of the order detail for one order: the head (status, number, when it came
// in, "인쇄"), who receives it and where (with the destination's map and the courier line), the
// lines to put in the bag, the money and the steps the order went through. Built once per order
// from the board's texts; the ticks, the count badge, the courier and "인쇄" change in place.
// Presses go to the board (a line ticked, "인쇄", "전화", the route); a press on the small map asks
// the pane for the big map (`bigMapAsked`).

#include "AppExport.h"
#include "models/Order.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class Button;
class CheckMark;
class MapArea;
class OrderDetailBoard;
class Pill;
class QLabel;

class APP_EXPORT OrderCards final : public QWidget {
    Q_OBJECT
public:
    OrderCards(OrderDetailBoard *board, const RadaOrder &order, QWidget *parent = nullptr);

    // True when the cards were built for `o` as it is (the same record) and with its map shown or
    // not as `withMap` says: only its ticks and its courier then change.
    bool drawnFor(const RadaOrder &o, bool withMap) const { return _order == o && _withMap == withMap; }
    // Draws the picked lines and the courier as the board has them now.
    void refresh();
    // The head's "인쇄".
    Button *printButton() const { return _print; }

Q_SIGNALS:
    // The small map was pressed: the big map of `order` is wanted.
    void bigMapAsked(const RadaOrder &order);

private:
    // A picking line as drawn: its check box (none when the order cannot be picked) and its name.
    struct DrawnLine {
        CheckMark *mark = nullptr;
        QLabel *name = nullptr;
    };

    void _tick(const DrawnLine &line, bool ticked);
    void _countPicked(int picked, int lines);
    void _showPrinting();

    QWidget *_head();
    QWidget *_who();
    QWidget *_items();
    QWidget *_item(int index, bool canPick, bool ticked);
    QWidget *_money();
    QWidget *_timeline();
    QWidget *_courierLine();

    QPointer<OrderDetailBoard> _board;
    const RadaOrder _order;
    const bool _withMap;
    QList<DrawnLine> _lines;
    Pill *_pickCount = nullptr;
    MapArea *_smallMap = nullptr;
    Button *_print = nullptr;
};
