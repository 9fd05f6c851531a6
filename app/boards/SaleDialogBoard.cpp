/*
 * Turns a typed price and a chosen duration into one sale request for a single product. `send` and
 * `end` both leave their result in `_price` and `_end`, and `_put`, run through `work`, sends that
 * pair.
 */
#include "SaleDialogBoard.h"

#include "models/Money.h"
#include "services/RadaApi.h"

SaleDialogBoard::SaleDialogBoard(MartProduct product, Clock now, QObject *parent)
    : FormBoard(parent), _product(std::move(product)), _clock(wallClockOr(std::move(now))) {}

QString SaleDialogBoard::chipLabel(int hours) {
    return hours > 0 ? QStringLiteral("%1시간").arg(hours) : QStringLiteral("내릴 때까지");
}

QString SaleDialogBoard::line() const {
    return QStringLiteral("%1 · 평소 %2").arg(_product.name, money::won(_product.price));
}

QString SaleDialogBoard::startPrice() const {
    return _product.salePrice != 0 ? QString::number(_product.salePrice) : QString();
}

void SaleDialogBoard::choose(int hours) {
    _hours = hours; // choosing the chosen one again keeps it
    Q_EMIT changed();
}

std::optional<QDateTime> SaleDialogBoard::endAt() const {
    if (_hours == 0)
        return std::nullopt;
    // Counted from the clock at each call, not from the choice: 3 hours chosen at 14:00 and sent
    // at 14:20 end at 17:20.
    return _clock().addSecs(qint64(_hours) * 3600);
}

QCoro::Task<> SaleDialogBoard::send(QString typed) {
    if (busy())
        co_return;
    // Text that does not read as an amount becomes 0, so the next check refuses it too.
    const qint64 sale = money::typed(typed).value_or(0);
    if (sale < 1) {
        refuse(QStringLiteral("세일 값을 적어 주세요."));
        co_return;
    }
    if (sale >= _product.price) { // against the regular price, not a sale already running
        refuse(QStringLiteral("평소 값보다 싸야 해요."));
        co_return;
    }
    _price = sale;
    _end = endAt();
    co_await work([this] { return _put(); });
}

QCoro::Task<> SaleDialogBoard::end() {
    if (busy())
        co_return;
    _price = 0;
    _end.reset();
    co_await work([this] { return _put(); });
}

QCoro::Task<> SaleDialogBoard::_put() {
    // Copied into the coroutine's own frame, so the arguments do not refer to the board's fields
    // during the wait.
    const qint64 id = _product.id;
    const std::optional<QDateTime> end = _end;
    const qint64 price = _price;
    co_await RadaApi::i().setSale(id, end, price);
}
