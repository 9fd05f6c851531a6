#pragma once
// What the order detail shows, without a widget: the selected order as the list last held it, the
// lines picked into the bag, the status change being sent, the courier's last position, and the
// rules of picking and of moving an order through its statuses (accept, send out, finish, reject
// or cancel).
//
// - The board never changes an order record itself: after a change it sent to the server it calls
//   `reload` (the orders list loads again), and the reloaded order comes back through `setOrder`.
// - Picking: a pressed line is ticked at once, before the server answers; the server's stored set
//   is then taken, or on a failure the set before the press is put back (`failed`). This local
//   copy applies to its own order only, across changes of the selected order, whatever a reloaded
//   list says of that order.
// - A status change: `busy` while it is sent; the list is loaded again whether it failed or not.
// - Printing: the order shown as the list holds it, on the printer chosen in the settings, always
//   again (the print queue's owner's print); `printing` while the slip is handed over.
//
// The order detail draws it (`changed`, `busyChanged`), asks the owner the questions (the dialogs)
// and forwards the answers.

#include "CoreExport.h"
#include "models/Order.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class CORE_EXPORT OrderDetailBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
public:
    explicit OrderDetailBoard(std::function<QCoro::Task<>()> reload, QObject *parent = nullptr);

    // The order to show, or none. True when it is another order, or the same in another status (the
    // courier is then watched anew).
    bool setOrder(std::optional<RadaOrder> order);
    const std::optional<RadaOrder> &order() const { return _order; }
    // A status change is being sent.
    bool busy() const { return _busy; }
    // The order's slip is being handed to the printing service.
    bool printing() const { return _printing; }
    // The courier's position as last polled for the order shown.
    const std::optional<CourierSpot> &spot() const { return _spot; }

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
    // The courier line's text for the order's own courier fields, as of `now`.
    static QString courierText(const RadaOrder &o, const QDateTime &now = QDateTime::currentDateTime());

    // Ticks or unticks line `index` of `order` and stores the picked set.
    QCoro::Task<> togglePick(RadaOrder order, int index);
    // Moves the order shown to `target` (with the reason given to a cancellation).
    QCoro::Task<> move(OrderStatus target, QString reason = {});
    // Asks where the courier of the order shown is.
    QCoro::Task<> pollCourier();
    // Prints the order shown again at once on the chosen printer ("인쇄"); why it could not be
    // printed comes back through `failed`. One slip at a time.
    QCoro::Task<> print();

Q_SIGNALS:
    // What the pane shows changed: the order, its picked lines or the courier.
    void changed();
    void busyChanged();
    void printingChanged();
    // A change was refused or failed: the text to show the owner.
    void failed(const QString &text);

private:
    void _setBusy(bool busy);

    std::function<QCoro::Task<>()> _reload;
    std::optional<RadaOrder> _order;
    bool _busy = false;
    bool _printing = false;
    std::optional<CourierSpot> _spot;
    std::optional<QSet<int>> _ticked; // the local copy of one order's picked lines
    qint64 _tickedFor = 0;            // the order that `_ticked` belongs to
};
