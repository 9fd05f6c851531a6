#pragma once
// The orders pane of the shell, the owner's work queue: on the left a list pane (filter chips, the
// cannot-watch bar, the stored-copy bar, the rows), on the right the selected order. It loads the
// newest orders when it is made, whenever the watcher reports new orders, after the order detail
// changed an order, on F5 and on its retry buttons. It draws its board (`OrdersBoard`: the orders,
// the filter, the selection, the loads and their rules) and forwards the owner's clicks and keys to
// it; the shell listens to the board's tallies. It has no timer of its own.

#include "AppExport.h"
#include "boards/OrdersBoard.h"

#include <QWidget>

class Chip;
class ChipRow;
class LoadError;
class LoadStack;
class OrderDetail;
class OrderList;
class QLabel;
class QStackedWidget;
class Surface;

class APP_EXPORT OrdersScreen final : public QWidget {
    Q_OBJECT
public:
    using Filter = OrdersBoard::Filter;

    explicit OrdersScreen(QWidget *parent = nullptr);

    // What the screen shows and the rules between it (the shell listens to its tallies).
    OrdersBoard *board() const { return _board; }

    // Parts (for tests).
    OrderList *list() const { return _list; }
    LoadError *loadError() const;
    QWidget *cantWatchBar() const { return _cantWatchBar; }
    QWidget *offlineBar() const { return _offlineBar; }
    QLabel *offlineText() const { return _offlineLabel; }
    QLabel *emptyText() const { return _empty; }
    OrderDetail *detail() const { return _detail; }
    Chip *chip(Filter filter) const { return _chips[int(filter)]; }
    QWidget *current() const; // the spinner, the failure pane or the content

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QWidget *_listPane();
    QWidget *_cantWatch();
    QWidget *_offline();
    void _redraw();
    void _load();

    OrdersBoard *_board = nullptr;
    LoadStack *_stack = nullptr;
    QWidget *_content = nullptr;
    ChipRow *_chipRow = nullptr;
    Chip *_chips[5] = {};
    QWidget *_cantWatchBar = nullptr;
    QLabel *_cantWatchLine = nullptr;
    QWidget *_offlineBar = nullptr;
    QLabel *_offlineLabel = nullptr;
    QStackedWidget *_listOrEmpty = nullptr;
    OrderList *_list = nullptr;
    QLabel *_empty = nullptr;
    OrderDetail *_detail = nullptr;
    bool _focusTaken = false;
};
