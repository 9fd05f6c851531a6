#pragma once
// The right-hand pane of the orders screen: everything about the selected order. Its status and
// number, who receives it and where, the lines to put in the bag (each ticked once picked), the
// money and the steps the order went through. The orders screen hands it the newest copy of the
// selected order after every reload; the pane never changes an order record itself: after a change
// it sent to the server it calls `onChanged`, and the reloaded order comes back through `setOrder`.
//
// The pane's state lives as long as the orders screen shows it, across changes of the selected
// order: the local copy of one order's picked lines keeps applying to that order only.

#include "AppExport.h"
#include "models/Order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class Button;
class QScrollArea;
class QStackedWidget;
class QTimer;

struct _OrderDetailState {
    bool _busy = false;                                               // a status change is being sent
    std::optional<CourierSpot> _spot;                                 // the courier's last position
    QTimer *_courierTimer = nullptr;                                  // the courier poll
    QDateTime _lastWheel = QDateTime::fromSecsSinceEpoch(0, Qt::UTC); // the big map's last wheel step
    std::optional<QSet<int>> _ticked;                                 // local copy of one order's picked lines
    qint64 _tickedFor = 0;                                            // the order that `_ticked` belongs to
    int _bigW = 1100;                                                 // the big map's last requested image size
    int _bigH = 600;
};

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
    const std::optional<RadaOrder> &order() const { return _order; }

    const std::function<QCoro::Task<>()> onChanged;
    _OrderDetailState _state;

    // The current picked set of `o`: the local copy while it belongs to `o`, else the order's own.
    QSet<int> _pickedOf(const RadaOrder &o) const;
    // An order that has lines and is neither done nor canceled.
    static bool _canPick(const RadaOrder &o);
    QCoro::Task<> _togglePick(RadaOrder order, int index);
    void _call(const QString &phone);
    // "(3분 걸림)"-style duration between two steps: "{m}분" below an hour, "{h}시간 {r}분" from an
    // hour on; the empty text below a minute (also when negative).
    static QString _took(const QDateTime &from, const QDateTime &to);
    // The count badge's text: "다 담았어요", or "{picked}/{lines} 담음".
    static QString _pickCountText(int picked, int lines);
    void _redraw();

    // The action bar (moving the order through its statuses).
    // The status the main button moves `o` to; none for a finished order.
    static std::optional<OrderStatus> _nextStatus(const RadaOrder &o);
    // The main button's label: per status and pickup flag, or the finished order's text.
    static QString _mainLabel(const RadaOrder &o);
    QCoro::Task<> _confirmMove(OrderStatus target, QString label);
    QCoro::Task<> _move(OrderStatus target, QString reason = {});
    QCoro::Task<> _cancel();
    // True while the pane still shows `o` (same id, same status).
    bool _stillShows(const RadaOrder &o) const;

    // The courier and the maps. Shared by every pane for the whole run: the big map's zoom level, the
    // destinations whose map failed, the last map image loaded per order.
    static inline int _level = 3;
    static inline QSet<QString> _deadMaps;
    static inline QHash<qint64, QString> _lastMap;
    // step × (x ÷ step rounded up), held within lo and hi.
    static int _snap(int step, int lo, int hi, qreal x);
    // The key of a destination's map: its image at the endpoint's default size and level.
    static QString _mapUrl(const RadaOrder &o);
    void _watchCourier();
    QCoro::Task<> _pollCourier();
    void _zoom(int step);
    void _warm(int level, int h, int w);
    void _bigMap(const RadaOrder &o);
    void _openMap(const RadaOrder &o);
    // The courier line's text for the order's own courier fields, as of `now`.
    static QString _courierText(const RadaOrder &o, const QDateTime &now = QDateTime::currentDateTime());

    // Parts (for tests): the scrolling column (null without an order) and the bar's buttons.
    QWidget *content() const { return _content; }
    Button *mainButton() const { return _main; }
    Button *cancelButton() const { return _cancelButton; }

protected:
    // The courier is asked for only while the pane is shown: a pane hidden under the orders
    // screen's failure pane, or behind another pane of the shell, sends nothing.
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    QWidget *_head(const RadaOrder &o);
    QWidget *_who(const RadaOrder &o);
    QWidget *_items(const RadaOrder &o);
    QWidget *_item(const RadaOrder &o, int index, bool canPick, bool ticked);
    QWidget *_money(const RadaOrder &o);
    QWidget *_timeline(const RadaOrder &o);
    QWidget *_step(const QString &label, const std::optional<QDateTime> &at, bool last,
                   const std::optional<QDateTime> &before);
    void _actions();
    QWidget *_courierLine(const RadaOrder &o);

    std::optional<RadaOrder> _order;
    QStackedWidget *_stack = nullptr;
    QWidget *_empty = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_content = nullptr;
    QWidget *_bar = nullptr;
    Button *_main = nullptr;
    Button *_cancelButton = nullptr;
    std::chrono::milliseconds _courierPeriod;
};
