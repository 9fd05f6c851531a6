#pragma once
// The right-hand pane of the orders screen: everything about the selected order. Its status and
// number, who receives it and where, the lines to put in the bag (each ticked once picked), the
// money and the steps the order went through. The orders screen hands it the newest copy of the
// selected order after every reload; the pane never changes an order record itself: after a change
// it sent to the server it calls `onChanged`, and the reloaded order comes back through `setOrder`.
//
// The pane draws its board (`OrderDetailBoard`: the order, the picked lines, the status change
// being sent, the courier, the maps, every text and rule between them) and forwards the owner's
// input: the content's cards (`OrderCards`, built once per order and changed in place), the action
// bar below them, the questions before a status change (`OrderQuestions`) and the big map
// (`OrderBigMap`). Its state lives as long as the orders screen shows it, across changes of the
// selected order: the local copy of one order's picked lines keeps applying to that order only.

#include "AppExport.h"
#include "models/Order.h"
#include "widgets/Button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class OrderCards;
class OrderDetailBoard;
class OrderMaps;
class QScrollArea;
class QStackedWidget;

class APP_EXPORT OrderDetail final : public QWidget {
    Q_OBJECT
public:
    // The courier is asked for every `courierPeriod` (30 s; tests may shorten it).
    explicit OrderDetail(std::function<QCoro::Task<>()> onChanged, QWidget *parent = nullptr)
        : OrderDetail(std::move(onChanged), std::chrono::seconds(30), parent) {}
    OrderDetail(std::function<QCoro::Task<>()> onChanged, std::chrono::milliseconds courierPeriod,
                QWidget *parent = nullptr);

    // The rebuild by the orders screen: the order to show, or none.
    void setOrder(std::optional<RadaOrder> order);
    const std::optional<RadaOrder> &order() const;

    // What the pane shows and its rules (picking, the status changes, the courier, the texts).
    OrderDetailBoard *board() const { return _board; }
    // The maps' state, shared by the pane's map areas and the big map.
    OrderMaps *maps() const;

    // Parts (for tests): the scrolling column (null without an order) and the bar's buttons.
    QWidget *content() const;
    Button *mainButton() const { return _main; }
    Button *cancelButton() const { return _cancelButton; }
    // The head's "인쇄" (null without an order).
    Button *printButton() const;

protected:
    // The board is told when the pane is shown and hidden: it asks for the courier only meanwhile.
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void _redraw();
    void _actions();

    OrderDetailBoard *_board = nullptr;
    QStackedWidget *_stack = nullptr;
    QWidget *_empty = nullptr;
    QScrollArea *_scroll = nullptr;
    QPointer<OrderCards> _cards; // made again for another order
    Button *_main = nullptr;
    Button *_cancelButton = nullptr;
};
