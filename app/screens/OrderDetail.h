#pragma once
// The right-hand pane of the orders screen: everything about the selected order. Its status and
// number, who receives it and where, the lines to put in the bag (each ticked once picked), the
// money and the steps the order went through. The orders screen hands it the newest copy of the
// selected order after every reload; the pane never changes an order record itself: after a change
// it sent to the server it calls `onChanged`, and the reloaded order comes back through `setOrder`.
//
// The pane draws its board (`OrderDetailBoard`: the order, the picked lines, the status change
// being sent, the courier; the rules between them), asks the owner the questions and forwards the
// answers. Its state lives as long as the orders screen shows it, across changes of the selected
// order: the local copy of one order's picked lines keeps applying to that order only.

#include "AppExport.h"
#include "models/Order.h"
#include "widgets/Button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class CheckMark;
class MapArea;
class Pill;
class QLabel;
class OrderDetailBoard;
class OrderMaps;
class QScrollArea;
class QStackedWidget;
class QTimer;

class APP_EXPORT OrderDetail final : public QWidget {
    Q_OBJECT
public:
    // The courier is asked for every `courierPeriod` (30 s; tests may shorten it).
    explicit OrderDetail(std::function<QCoro::Task<>()> onChanged, QWidget *parent = nullptr)
        : OrderDetail(std::move(onChanged), std::chrono::seconds(30), parent) {}
    OrderDetail(std::function<QCoro::Task<>()> onChanged, std::chrono::milliseconds courierPeriod,
                QWidget *parent = nullptr);
    ~OrderDetail() override;

    // The rebuild by the orders screen: the order to show, or none.
    void setOrder(std::optional<RadaOrder> order);
    const std::optional<RadaOrder> &order() const;

    // What the pane shows and its rules (picking, the status changes, the courier).
    OrderDetailBoard *board() const { return _board; }
    // The maps' state, shared by the pane's map areas and the big map.
    OrderMaps *maps() const { return _maps; }

    // Parts (for tests): the scrolling column (null without an order) and the bar's buttons.
    QWidget *content() const { return _content; }
    Button *mainButton() const { return _main; }
    Button *cancelButton() const { return _cancelButton; }
    // The head's "인쇄" (null without an order).
    Button *printButton() const { return _print; }

protected:
    // The courier is asked for only while the pane is shown: a pane hidden under the orders
    // screen's failure pane, or behind another pane of the shell, sends nothing.
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // A picking line as drawn: its check box (none when the order cannot be picked) and its name.
    struct DrawnLine {
        CheckMark *mark = nullptr;
        QLabel *name = nullptr;
    };

    void _redraw();
    // Draws the picked lines and the courier of `o`, the order the content was built for.
    void _update(const RadaOrder &o);
    void _tick(const DrawnLine &line, bool ticked);
    void _countPicked(Pill *count, int picked, int lines);
    void _actions();
    void _call(const QString &phone);
    QCoro::Task<> _confirmMove(OrderStatus target, QString label);
    QCoro::Task<> _cancel();
    void _watchCourier();
    void _zoom(int step);
    void _warm(int level, int h, int w);
    void _bigMap(const RadaOrder &o);
    void _openMap(const RadaOrder &o);

    QWidget *_head(const RadaOrder &o);
    QWidget *_who(const RadaOrder &o);
    QWidget *_items(const RadaOrder &o);
    QWidget *_item(const RadaOrder &o, int index, bool canPick, bool ticked);
    QWidget *_money(const RadaOrder &o);
    QWidget *_timeline(const RadaOrder &o);
    QWidget *_step(const QString &label, const std::optional<QDateTime> &at, bool last,
                   const std::optional<QDateTime> &before);
    QWidget *_courierLine(const RadaOrder &o);
    void _showPrinting();

    OrderDetailBoard *_board = nullptr;
    // What the content was built for, and its parts that change in place.
    std::optional<RadaOrder> _drawn;
    bool _drawnWithMap = false;
    QList<DrawnLine> _lines;
    Pill *_pickCount = nullptr;
    QPointer<MapArea> _smallMap;
    OrderMaps *_maps = nullptr;
    QTimer *_courierTimer = nullptr;
    QStackedWidget *_stack = nullptr;
    QWidget *_empty = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QWidget *_bar = nullptr;
    Button *_main = nullptr;
    Button *_cancelButton = nullptr;
    QPointer<Button> _print; // in the head, which is made again for another order
};
