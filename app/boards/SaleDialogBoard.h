#pragma once
// What the sale dialog does, without a widget: one product's time-limited sale, its duration, the
// checks of the sale price typed, and the request that sets or ends the sale.
//
// - The durations offered: 1, 2, 3 and 6 hours and "내릴 때까지" (no end); 3 hours at first, and
//   choosing the chosen one again keeps it.
// - Setting a sale checks, in order: a sale price typed ("세일 값을 적어 주세요." for none or 0), and
//   one below the regular price, not below a sale already running ("평소 값보다 싸야 해요.").
//   The sale ends the chosen hours after it is sent; "내릴 때까지" sends no end.
// - Ending a sale ("세일 걷기") sends price 0 and no end, whatever is typed and chosen.
//
// The sale dialog draws it (`changed`), closes on `done`, and forwards the typed price and the
// chosen duration.

#include "CoreExport.h"
#include "boards/Clock.h"
#include "boards/FormBoard.h"
#include "models/Product.h"

#include <QDateTime>

#include <functional>
#include <optional>

class CORE_EXPORT SaleDialogBoard final : public FormBoard {
    Q_OBJECT
    Q_PROPERTY(int hours READ hours WRITE choose NOTIFY changed)
public:
    // The wall clock (tests give a fixed one).

    explicit SaleDialogBoard(MartProduct product, Clock now = {}, QObject *parent = nullptr);

    // The durations offered, in hours (0: until the owner takes the sale down), in the order of
    // their chips.
    static constexpr int durations[] = {1, 2, 3, 6, 0};
    // "{n}시간", or "내릴 때까지" for 0.
    static QString chipLabel(int hours);

    const MartProduct &product() const { return _product; }
    // "{name} · 평소 {price}원".
    QString line() const;
    // The sale price the field starts with: the one stored, if any.
    QString startPrice() const;
    // The duration chosen, in hours (0: until taken down).
    int hours() const { return _hours; }
    void choose(int hours);
    // The end of a sale set now for the duration chosen; none for "내릴 때까지".
    std::optional<QDateTime> endAt() const;

    // Checks the sale price typed and puts the product on sale.
    QCoro::Task<> send(QString typed);
    // Takes the sale down.
    QCoro::Task<> end();

private:
    // Sets the sale held in `_price` and `_end` (0 and none end it).
    QCoro::Task<> _put();

    const MartProduct _product;
    const Clock _clock;
    int _hours = 3;
    qint64 _price = 0;
    std::optional<QDateTime> _end;
};
