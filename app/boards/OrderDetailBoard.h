#pragma once
// What the order detail shows, without a widget: the selected order as the list last held it, the
// lines picked into the bag, the status change being sent, the courier's last position, the maps'
// state, every text of the pane, and the rules of picking and of moving an order through its
// statuses (accept, send out, finish, reject or cancel).
//
// - The board never changes an order record itself: after a change it sent to the server it calls
//   `reload` (the orders list loads again), and the reloaded order comes back through `setOrder`.
// - Picking: a pressed line is ticked at once, before the server answers; the server's stored set
//   is then taken, or on a failure the set before the press is put back (`failed`). This local
//   copy applies to its own order only, across changes of the selected order, whatever a reloaded
//   list says of that order.
// - A status change: `busy` while it is sent; the list is loaded again whether it failed or not.
//   Sending an order out with some lines picked and some not, and finishing one, ask first
//   (`questionBeforeMove`); rejecting and cancelling ask for a reason (`cancelQuestion`). An answer
//   moves the order it was asked about only (`moveOn`, `cancel`).
// - The courier: asked for while the pane is shown (`setShown`) and its order is being delivered,
//   at once, then every period.
// - Printing: the order shown as the list holds it, on the printer chosen in the settings, always
//   again (the print queue's owner's print); `printing` while the slip is handed over.
// - Links: the route in the map service and the phone call go to the platform's URL opener; what
//   could not be opened is told through `failed`.
//
// The order detail draws it (`changed`, `busyChanged`, `printingChanged`), asks the owner the
// questions (the dialogs, with the board's texts), forwards the answers and shows `failed` as a
// toast.

#include "CoreExport.h"
#include "boards/Clock.h"
#include "models/Order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

class OrderMaps;
class QTimer;

class CORE_EXPORT OrderDetailBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
public:
    // The time of day the ages are told against.

    // The pane's fixed words.
    struct Words {
        QString choose;        // without an order
        QString itemsTitle;    // the lines' card
        QString itemsHint;     // beside it, while the lines can be picked
        QString total;         // the money card's last row
        QString payNote;       // beside the total
        QString timelineTitle; // the steps' card
        QString call;          // the phone button
        QString close;         // the big map's close button
    };
    // A question asked before a status change: its title, its text and its two answers.
    struct Question {
        QString title;
        QString text;
        QString no;
        QString yes;
    };
    // The question before rejecting or cancelling: its title, the note that it cannot be undone
    // (empty when rejecting a new order), the reason field's label and example, and its two answers.
    struct CancelQuestion {
        QString title;
        QString note;
        QString reasonLabel;
        QString reasonExample;
        QString no;
        QString yes;
    };
    // The action bar for the order shown: the cancel button and the main button.
    struct Actions {
        bool cancelShown = false; // while the order is live
        QString cancel;
        bool cancelEnabled = false; // not while a change is sent
        bool offered = false;       // the main button moves the order on (drawn in its status's colour)
        QString main;
        bool mainEnabled = false;
    };
    // A row of the money card.
    enum class MoneyPart { goods, extras, delivery };
    struct MoneyRow {
        MoneyPart part;
        QString label;
        qint64 amount = 0;
    };
    // A step of the timeline: its label, whether the order reached it, its time ("HH:mm", or "—")
    // and how long it took after the step before ("(3분 걸림)", or empty).
    struct Step {
        QString label;
        bool reached = false;
        QString time;
        QString took;
    };

    // The courier is asked for every 30 s, the ages told as of the wall clock.
    explicit OrderDetailBoard(std::function<QCoro::Task<>()> reload, QObject *parent = nullptr);
    // Tests may shorten the courier's period and fix the clock (an empty one is the wall clock).
    OrderDetailBoard(std::function<QCoro::Task<>()> reload, std::chrono::milliseconds courierPeriod, Clock now,
                     QObject *parent = nullptr);

    // The order to show, or none. True when it is another order, or the same in another status (the
    // courier is then watched anew).
    bool setOrder(std::optional<RadaOrder> order);
    const std::optional<RadaOrder> &order() const { return _order; }
    // Whether the pane is shown: the courier is asked for only then (a pane hidden under the orders
    // screen's failure pane, or behind another pane of the shell, sends nothing). Shown again: asked
    // at once, then every period.
    void setShown(bool shown);
    // A status change is being sent.
    bool busy() const { return _busy; }
    // The order's slip is being handed to the printing service.
    bool printing() const { return _printing; }
    // The courier's position as last polled for the order shown.
    const std::optional<CourierSpot> &spot() const { return _spot; }
    // The maps' state (zoom level, maps that failed, the last images), shared by the pane's map
    // areas and the big map.
    OrderMaps *maps() const { return _maps; }

    // The picked lines of `o`: the local copy while it belongs to `o`, else the order's own.
    QSet<int> pickedOf(const RadaOrder &o) const;
    // The lines of `o` left unpicked when sending it out deserves a question: some lines are
    // picked, not all; 0 otherwise.
    qsizetype leftUnpicked(const RadaOrder &o) const;
    // True while the board still shows `o` (same id, same status): an answer given about `o` moves
    // nothing else.
    bool stillShows(const RadaOrder &o) const;

    // An order that has lines and is neither done nor canceled.
    static bool canPick(const RadaOrder &o);
    // The count badge's text: "다 담았어요", or "{picked}/{lines} 담음".
    static QString pickCountText(int picked, int lines);
    // "(3분 걸림)"-style duration between two steps: "{m}분" below an hour, "{h}시간 {r}분" from an
    // hour on; the empty text below a minute (also when negative).
    static QString took(const QDateTime &from, const QDateTime &to);
    // The status the main button moves `o` to; none for a finished order.
    static std::optional<OrderStatus> nextStatus(const RadaOrder &o);
    // The main button's label: per status and pickup flag, or the finished order's text.
    static QString mainLabel(const RadaOrder &o);
    // The cancel button's label: "거절" for a new order, "주문 취소" after.
    static QString cancelLabel(const RadaOrder &o);
    // The action bar for the order shown (nothing is offered without an order).
    Actions actions() const;
    // The question asked before the main button moves the order shown on: sending out with lines
    // left unpicked, finishing a delivery or a pickup; none when it moves at once.
    std::optional<Question> questionBeforeMove() const;
    // The question before rejecting (a new order) or cancelling `o`.
    static CancelQuestion cancelQuestion(const RadaOrder &o);

    static const Words &words();
    // The head: when the order came in ("3월 1일 09:05"), and "인쇄" ("인쇄하는 중…" while printing).
    static QString timeText(const RadaOrder &o);
    QString printLabel() const;
    // Who receives it ("받는 분 정보 없음" without a name or phone), where ("직접 가지러 오세요" for
    // a pickup), and the request ("요청 · {memo}", empty without one).
    static QString recipientText(const RadaOrder &o);
    static QString placeText(const RadaOrder &o);
    static QString memoText(const RadaOrder &o);
    // The phone button is offered: the order has a phone (blanks aside).
    static bool canCall(const RadaOrder &o);
    // "{bag, ice pack} 함께 넣어 주세요", empty without extras; a line's quantity "{qty}개".
    static QString extrasText(const RadaOrder &o);
    static QString quantityText(const OrderItem &item);
    // The goods alone: the total less the delivery fee and the extras' fee.
    static qint64 goodsAmount(const RadaOrder &o);
    // The money card's rows above the total: the goods, the extras when they cost, the delivery fee
    // unless picked up.
    static QList<MoneyRow> moneyRows(const RadaOrder &o);
    // The timeline's four steps (came in, accepted, sent out or ready, delivered or picked up; the
    // last two named as the main button that moves the order there), and the canceled line
    // ("취소 · {reason}", "취소된 주문이에요"; empty unless canceled).
    static QList<Step> steps(const RadaOrder &o);
    static QString canceledText(const RadaOrder &o);
    // The destination's map is drawn: the order has a place, and its map never failed.
    bool showsMap(const RadaOrder &o) const;
    // The courier line under the map: the order has the courier's position.
    static bool hasCourierLine(const RadaOrder &o);
    // The courier line's text for the order's own courier fields, its age as of the board's clock.
    QString courierText(const RadaOrder &o) const;
    // The big map's title: the address, or "배달 장소".
    static QString bigMapTitle(const RadaOrder &o);

    // Ticks or unticks line `index` of `order` and stores the picked set.
    QCoro::Task<> togglePick(RadaOrder order, int index);
    // Moves the order shown to `target` (with the reason given to a cancellation).
    QCoro::Task<> move(OrderStatus target, QString reason = {});
    // The owner's yes to the main button's move of `asked`: moved on to its next status, while the
    // board still shows it.
    QCoro::Task<> moveOn(RadaOrder asked);
    // The owner's yes to rejecting or cancelling `asked`, with the reason typed (blanks around it
    // dropped): sent while the board still shows it.
    QCoro::Task<> cancel(RadaOrder asked, QString reason);
    // Asks where the courier of the order shown is.
    QCoro::Task<> pollCourier();
    // Prints the order shown again at once on the chosen printer ("인쇄"); why it could not be
    // printed comes back through `failed`. One slip at a time.
    QCoro::Task<> print();
    // Opens the route to `o`'s destination in the map service, or calls its phone (a phone without
    // a digit calls nothing); why it could not be opened comes back through `failed`.
    void openRoute(const RadaOrder &o);
    void call(const RadaOrder &o);

    // Zooms the big map by `step` (-1 closer, +1 wider); true when its level changed.
    bool zoom(int step);
    // The image worth loading ahead after a zoom by `step`: the order shown's destination one more
    // level in the same direction, at the big map's size; the empty text without a destination, or
    // past the levels' bounds.
    QString mapAhead(int step) const;

Q_SIGNALS:
    // What the pane shows changed: the order, its picked lines or the courier.
    void changed();
    void busyChanged();
    void printingChanged();
    // A change was refused or failed, or a link could not be opened: the text to show the owner.
    void failed(const QString &text);

private:
    void _setBusy(bool busy);
    void _watchCourier();

    std::function<QCoro::Task<>()> _reload;
    Clock _now;
    OrderMaps *_maps = nullptr;
    QTimer *_courierTimer = nullptr;
    bool _shown = false;
    std::optional<RadaOrder> _order;
    bool _busy = false;
    bool _printing = false;
    std::optional<CourierSpot> _spot;
    std::optional<QSet<int>> _ticked; // the local copy of one order's picked lines
    qint64 _tickedFor = 0;            // the order that `_ticked` belongs to
};
