#pragma once
// The orders pane of the shell, the owner's work queue: on the left a list pane (filter chips, the
// cannot-watch bar, the stored-copy bar, the rows), on the right the selected order. It loads the
// newest orders when it is made, whenever the watcher reports new orders, after the order detail
// changed an order, on F5 and on its retry buttons, and tells the shell after every list shown how
// many orders are still to handle and today's count and amount. It has no timer of its own.

#include "AppExport.h"
#include "models/Order.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class Chip;
class ChipRow;
class LoadError;
class OrderDetail;
class OrderList;
class QLabel;
class QStackedWidget;
class Spinner;
class Surface;

class APP_EXPORT OrdersScreen final : public QWidget {
    Q_OBJECT
public:
    // The filters, in the order of their chips.
    enum class _Filter { all, isNew, working, delivering, doneToday };

    OrdersScreen(std::function<void(int)> onLive, std::function<void(int, qint64)> onToday, QWidget *parent = nullptr);

    // Told the number of orders still to handle.
    const std::function<void(int)> onLive;
    // Told today's order count and today's amount in won.
    const std::function<void(int, qint64)> onToday;

    // Operations (public for tests).
    QCoro::Task<> _load();
    QCoro::Task<> _changed(); // given to the order detail: quiet the watcher, then load
    void _pickDefault();
    void _move(int step);
    void _tellToday();
    void _setFilter(_Filter filter);
    void _redraw();
    QList<RadaOrder> _shown() const;
    std::optional<RadaOrder> _picked() const;
    QList<RadaOrder> _shownWith(_Filter filter) const;
    // Shows a page: the server's, or the stored copy that arrived at `offlineAt`.
    void _show(const OrderPage &page, std::optional<QDateTime> offlineAt);
    static bool _createdToday(const RadaOrder &o, const QDate &today = QDate::currentDate());
    // "인터넷이 안 잡혀요 · {ago} 받은 주문입니다" for a copy that arrived at `at`.
    static QString _offlineText(const QDateTime &at, const QDateTime &now = QDateTime::currentDateTime());
    static QString _chipLabel(_Filter filter);
    static QString _emptyText(_Filter filter);

    // State (readable by tests).
    QList<RadaOrder> _orders;
    _Filter _filter = _Filter::all;
    std::optional<qint64> _pickedId;
    bool _loading = true;
    std::exception_ptr _error;
    std::optional<QDateTime> _offlineAt;
    LoadOrder _loads; // overlapping loads: an answer older than a success shown is dropped

    // Parts (for tests).
    OrderList *list() const { return _list; }
    LoadError *loadError() const { return _failure; }
    QWidget *cantWatchBar() const { return _cantWatchBar; }
    QWidget *offlineBar() const { return _offlineBar; }
    QLabel *offlineText() const { return _offlineLabel; }
    QLabel *emptyText() const { return _empty; }
    OrderDetail *detail() const { return _detail; }
    Chip *chip(_Filter filter) const { return _chips[int(filter)]; }
    QWidget *current() const; // the spinner, the failure pane or the content

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QWidget *_listPane();
    QWidget *_cantWatch();
    QWidget *_offline();

    QStackedWidget *_stack = nullptr;
    Spinner *_spinner = nullptr;
    LoadError *_failure = nullptr;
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
