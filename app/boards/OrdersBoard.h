#pragma once
// What the orders screen shows, without a widget: the orders of the last list shown, the chosen
// filter, the chosen order, the load in flight or its failure, the stored copy's age, and the
// rules between them. It loads the newest orders when it is made, whenever the watcher reports new
// orders, after an order was changed (`reloadAfterChange`) and when asked (`load`).
//
// - Loads overlap (F5, the watcher, a retry): each takes a number, and once a list is shown the
//   answers of older loads are dropped, successes and failures alike; a failure makes nothing
//   stale. A failed load keeps the orders listed so far, for the next successful one.
// - A network failure while nothing is listed shows the stored copy (with the time it arrived),
//   when there is one.
// - A load that failed (its failure shown, or the stored copy in its place) is tried again by itself
//   after each poll the watcher got an answer to, one load at a time, until one succeeds: an order
//   that arrived meanwhile is listed (and printed) as soon as the list can be read.
// - The chosen order (the selection): kept while the filter still shows it, else the last new order
//   shown, else the first order shown, else none.
// - After every list shown it reports the orders still to handle (`live`) and today's count and
//   amount (`todayCount`, `todayAmount`), each signal on a change only. Until the service's list was
//   read, `live` is the watcher's count from its last answered poll, or unknown (-1): a list that
//   failed never says that nothing waits.
//
// - While new orders cannot be watched the screen shows a bar with the reason (`cantWatch`,
//   `cantWatchLine`); it draws again when that changes.
//
// The orders screen draws it (`changed`) and forwards the owner's clicks and keys.

#include "CoreExport.h"
#include "boards/Clock.h"
#include "models/Order.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <array>
#include <exception>
#include <optional>

class CORE_EXPORT OrdersBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(int live READ live NOTIFY liveChanged)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY todayChanged)
    Q_PROPERTY(qint64 todayAmount READ todayAmount NOTIFY todayChanged)
public:
    // The filters, in the order of their chips.
    enum class Filter { all, isNew, working, delivering, doneToday };
    Q_ENUM(Filter)
    static constexpr std::array<Filter, 5> filters{Filter::all, Filter::isNew, Filter::working, Filter::delivering,
                                                   Filter::doneToday};

    // `loadNow` false: the first load waits for a call of `load` (a board made to be shown data).
    explicit OrdersBoard(QObject *parent = nullptr) : OrdersBoard(true, parent) {}
    // `now`: the wall clock (today's tallies, the "today" filter, the stored copy's age).
    OrdersBoard(bool loadNow, QObject *parent, Clock now = {});

    // The orders of the last list shown, in the server's order.
    const QList<RadaOrder> &orders() const { return _orders; }
    Filter filter() const { return _filter; }
    // The chosen order's id (it may name an order the filter does not show).
    std::optional<qint64> chosenId() const { return _chosenId; }
    // The first load has not ended.
    bool loading() const { return _loading; }
    // The failure of the last load, while it is to be shown.
    std::exception_ptr error() const { return _error; }
    // When the stored copy shown arrived; none while the server's list is shown.
    std::optional<QDateTime> offlineAt() const { return _offlineAt; }
    // The orders still to handle, as the server counted them in the last list it gave; before one,
    // as the watcher's last answered poll counted them; -1 while neither is known.
    int live() const { return _live; }
    // The service's list was read (a stored copy shown offline is not a read).
    bool listed() const { return _listed; }
    // Today's orders (created today, not canceled) and their amount in won.
    int todayCount() const { return _todayCount; }
    qint64 todayAmount() const { return _todayAmount; }
    // New orders cannot be watched (the watcher's state), and the bar's line saying why: the
    // network, the keychain locked, or another start of the program that may be watching.
    bool cantWatch() const;
    QString cantWatchLine() const;

    // The orders the filter shows: with `all` the live ones first, then the finished, each in the
    // server's order; `doneToday` the finished ones created today.
    QList<RadaOrder> shownWith(Filter filter) const;
    QList<RadaOrder> shown() const { return shownWith(_filter); }
    // The chosen order as shown now, or none when the filter does not show it.
    std::optional<RadaOrder> chosen() const;
    // A chip's text: its label, and the number of orders it shows unless that is 0.
    QString chipText(Filter filter) const;
    // A chip calls the owner when it is the new orders' chip and shows any.
    bool calling(Filter filter) const;

    static bool createdToday(const RadaOrder &o, const QDate &today);
    static QString chipLabel(Filter filter);
    // The message in place of an empty list.
    static QString emptyText(Filter filter);
    // "인터넷이 안 잡혀요 · {ago} 받은 주문입니다" for a copy that arrived at `at`.
    static QString offlineText(const QDateTime &at, const QDateTime &now);
    // The same for the stored copy shown now (empty while the list is the service's).
    QString offlineLine() const;

    // Loads the newest orders.
    QCoro::Task<> load();
    // After an order was changed: quiets the watcher (any ringing stops at once), then loads.
    QCoro::Task<> reloadAfterChange();
    // Escape: any ringing stops at once.
    void quiet();
    // Shows a page: the server's, or the stored copy that arrived at `offlineAt`.
    void setPage(const OrderPage &page, std::optional<QDateTime> offlineAt = std::nullopt);
    void setFilter(Filter filter);
    // Chooses the order `id` (a tap on its row).
    void choose(qint64 id);
    // Moves the choice `step` rows through the orders shown, held at the ends; without a chosen
    // order among them, to the first row.
    void moveChoice(int step);

Q_SIGNALS:
    // Something shown changed: the screen draws the board again.
    void changed();
    void liveChanged(int live);
    void todayChanged(int count, qint64 amount);

private:
    void _chooseDefault();
    // Publishes the live count `live` and today's count and amount, each on a change only.
    void _publishCounts(int live);
    // The count to handle while no list of the service's was read.
    static int _watchedLive();

    QList<RadaOrder> _orders;
    Filter _filter = Filter::all;
    const Clock _now;
    std::optional<qint64> _chosenId;
    bool _loading = true;
    std::exception_ptr _error;
    std::optional<QDateTime> _offlineAt;
    int _live = -1;
    bool _listed = false;
    bool _lastFailed = false; // the last load that ended failed: tried again after the next answered poll
    int _inFlight = 0;        // loads under way
    int _todayCount = 0;
    qint64 _todayAmount = 0;
    LoadOrder _loads; // overlapping loads: an answer older than a success shown is dropped
};
