/*
 * Prints order slips through the service given to `setPrinting`, by itself or on request. For the
 * automatic way `announced` puts ids in `_pending`, `listed` finds their orders in a list that was
 * read, and `_start` hands each over, with one retry. `printNow` and `testPrint` wait for the
 * service's answer through `_run` instead. `_printed` keeps the automatic way from repeating an
 * order, `_running` holds the ids whose outcome is open, and `_handedOver` counts the unanswered
 * jobs of `_start`, for `finish`.
 */
#include "PrintQueue.h"

#include "Log.h"
#include "RadaApi.h"
#include "platform/Platform.h"

#include <QCoroFuture>
#include <QEventLoop>
#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace {

// A callback's one answer as something to wait for.
template <class T> struct Awaited {
    // Shared because `std::function` needs a copyable callable and `QPromise` can only be moved;
    // the callback also keeps the promise alive by itself.
    std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();
    QFuture<T> future() {
        promise->start();
        return promise->future();
    }
    std::function<void(T)> teller() {
        return [promise = promise](T value) {
            promise->addResult(std::move(value));
            promise->finish();
        };
    }
};

} // namespace

Printing::~Printing() = default;

PrintQueue &PrintQueue::i() {
    static auto *instance = new PrintQueue();
    return *instance;
}

PrintQueue::PrintQueue(Periods periods, LocalSettings *settings)
    : _periods(periods), _local(settings ? settings : &LocalSettings::i()) {
    // Turned off, however it was turned: what waited to be printed by the switch is not printed when
    // it is turned on again.
    connect(_local, &LocalSettings::printChanged, this, [this](const PrintSettings &s) {
        // Taking the printer away counts as turning off. Slips already handed over go on, while a
        // waiting retry ends at the checks in `_start`.
        if (!s.autoPrint || s.printer.isEmpty())
            _pending.clear();
        Q_EMIT settingsChanged();
    });
}

void PrintQueue::setPrinting(std::shared_ptr<Printing> printing) { _printing = std::move(printing); }

PrintSettings PrintQueue::settings() {
    // The flag is set before the load, since the load sends signals: a listener that calls
    // `settings()` from one must not start a second load.
    if (!std::exchange(_settingsRead, true))
        _local->load(LocalSettings::Group::printing);
    return _local->print();
}

void PrintQueue::setSettings(const PrintSettings &s) {
    // Marks the store as read, so that a later `settings()` does not load old values over these.
    _settingsRead = true;
    _local->setPrint(s);
    _local->save(LocalSettings::Group::printing);
}

QString PrintQueue::_mart() const { return RadaApi::i().martName(); }

// The key for `_pending` and `_printed` is taken from here, so the move is done before either is
// looked up.
QString PrintQueue::_account() {
    const RadaApi &api = RadaApi::i();
    // What was remembered under the mart's name before the account had a key of its own moves over.
    _pending.carryOver(api.martName(), api.account());
    _printed.carryOver(api.martName(), api.account());
    return api.account();
}

void PrintQueue::announced(const QList<qint64> &ids, const QList<RadaOrder> &known) {
    const PrintSettings s = settings();
    if (!s.autoPrint || s.printer.isEmpty() || !_printing)
        return;
    const QString account = _account();
    QList<qint64> toPrint;
    for (const qint64 id : ids)
        if (!_printed.contains(account, id))
            toPrint << id;
    if (toPrint.isEmpty())
        return;
    // Must come before `listed`, which prints pending ids only. Without `known`, the ids wait for
    // the next list.
    _pending.add(account, toPrint);
    if (!known.isEmpty())
        listed(known); // read already: printed from that read, not from a later one
}

void PrintQueue::listed(const QList<RadaOrder> &orders) {
    const PrintSettings s = settings();
    if (!s.autoPrint || s.printer.isEmpty() || !_printing)
        return;
    const QString mart = _account();
    // A copy, because `_start` may drop ids from `_pending` during the loop if the service answers
    // at once. A list of 12, 11, 10 is handed over as 10, 11, 12. The `_running` check keeps a
    // list that arrives during a print or a retry's wait from starting the same slip twice.
    const QList<qint64> pending = _pending.of(mart);
    if (pending.isEmpty())
        return;
    // Oldest first, as they came in.
    for (auto it = orders.crbegin(); it != orders.crend(); ++it)
        if (pending.contains(it->id) && !_running.contains(it->id) && !_printed.contains(mart, it->id))
            _start(*it, 1);
}

void PrintQueue::_start(const RadaOrder &order, int attempt) {
    const PrintSettings s = settings();
    const QString mart = _account();
    // Checked again because a retry comes after a pause, in which printing may have been turned
    // off or the slip printed by hand. Leaving `_running` lets a later list start an id that is
    // still pending.
    if (!s.autoPrint || s.printer.isEmpty() || !_printing || _printed.contains(mart, order.id)) {
        _running.remove(order.id);
        return;
    }
    _running.insert(order.id);
    // Counted before the call, as the answer may come from within it.
    ++_handedOver;
    QPointer self(this);
    const qint64 id = order.id;
    _printing->print(Printing::Job{order, _mart(), false, s.printer, s.paper},
                     [self, order, attempt, mart, id](QString why) {
                         if (!self)
                             return;
                         // Goes down on a failure as well, so `finish` does not wait for a slip
                         // that is between its two attempts.
                         --self->_handedOver;
                         if (why.isEmpty()) {
                             self->_printed.add(mart, {id});
                             self->_pending.remove(mart, {id});
                             self->_running.remove(id);
                             return;
                         }
                         qCWarning(lcApp()).noquote() << "printing" << order.no() << "failed:" << why;
                         // The id stays in `_running` until the second attempt ends. Only a second
                         // failure is told to the owner.
                         if (attempt < 2) {
                             QTimer::singleShot(self->_periods.retry, self, [self, order] {
                                 if (self)
                                     self->_start(order, 2);
                             });
                             return;
                         }
                         self->_running.remove(id);
                         // Given up but not added to `_printed`, so the order can still be printed
                         // by hand.
                         self->_pending.remove(mart, {id});
                         Q_EMIT self->failed(QStringLiteral("%1 · %2").arg(order.no(), why));
                     });
}

QCoro::Task<QString> PrintQueue::_run(Printing::Job job) {
    Awaited<QString> answer;
    // Taken before `print`, because `future()` starts the promise and the service may answer
    // within the call.
    QFuture<QString> future = answer.future();
    _printing->print(std::move(job), answer.teller());
    co_return co_await future;
}

QCoro::Task<QString> PrintQueue::printNow(RadaOrder order) {
    if (!_printing)
        co_return QStringLiteral("프린터가 없어요");
    const PrintSettings s = settings();
    if (s.printer.isEmpty())
        co_return QStringLiteral("설정에서 프린터를 골라 주세요");
    // Fixed before the wait, so a success is recorded under the account the print began with.
    const QString mart = _account();
    QPointer self(this);
    // A named job: GCC 12 destroys an aggregate temporary made inside a co_await expression twice.
    Printing::Job job{order, _mart(), _printed.contains(mart, order.id), s.printer, s.paper};
    const QString why = co_await _run(std::move(job));
    if (self && why.isEmpty()) {
        // Printed by hand: the switch does not print it once more.
        _printed.add(mart, {order.id});
        _pending.remove(mart, {order.id});
    }
    co_return why;
}

namespace {

// The made-up order of a test print.
RadaOrder testOrder() {
    RadaOrder sample;
    sample.id = 1234;
    sample.createdAt = QDateTime::currentDateTime();
    sample.recipient = QStringLiteral("시험 인쇄");
    sample.phone = QStringLiteral("010-0000-0000");
    sample.address = QStringLiteral("프린터와 종이가 잘 맞는지 보는 종이예요");
    sample.memo = QStringLiteral("글자가 잘리지 않고 다 보이면 잘 되고 있는 거예요.");
    sample.items = {OrderItem{QStringLiteral("신라면"), QStringLiteral("120g"), 2, 1200, {}},
                    OrderItem{QStringLiteral("서울우유"), QStringLiteral("1L"), 1, 2900, {}}};
    sample.wantBag = true;
    sample.extraFee = 100;
    sample.deliveryFee = 3000;
    // 2400 + 2900 + 100 + 3000 = 8400; it has to follow the items and fees above.
    sample.total = 2 * 1200 + 2900 + 100 + 3000;
    return sample;
}

} // namespace

// Leaves `_pending` and `_printed` alone, so a real order numbered 1234 is still printed.
QCoro::Task<QString> PrintQueue::testPrint() {
    const RadaOrder sample = testOrder();
    if (!_printing)
        co_return QStringLiteral("프린터가 없어요");
    const PrintSettings s = settings();
    if (s.printer.isEmpty())
        co_return QStringLiteral("설정에서 프린터를 골라 주세요");
    Printing::Job job{sample, _mart(), false, s.printer, s.paper};
    co_return co_await _run(std::move(job));
}

void PrintQueue::finish(std::chrono::milliseconds limit) {
    if (_handedOver <= 0)
        return;
    qCInfo(lcApp()) << "waiting for" << _handedOver << "slips handed to the printing service";
    // A nested loop keeps events running, so answers can arrive while the caller is held. It ends
    // at the limit, or at the first 20 ms check that finds the count at zero. Slips from
    // `printNow` and `testPrint` are not counted.
    QEventLoop loop;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    limitTimer.start(limit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [this, &loop] {
        if (_handedOver <= 0)
            loop.quit();
    });
    check.start(20);
    loop.exec();
}

QCoro::Task<QStringList> PrintQueue::printers() {
    if (!_printing)
        co_return QStringList();
    Awaited<QStringList> answer;
    QFuture<QStringList> future = answer.future();
    _printing->printers(answer.teller());
    co_return co_await future;
}
