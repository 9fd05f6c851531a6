#pragma once
// The dialog in which the owner puts one product on a time-limited sale or ends its sale: the line
// "{name} · 평소 {price}원", the field "세일 값", the duration chips (1, 2, 3, 6 hours and "내릴 때까지"),
// an error line, and "세일 걷기" (while on sale), "닫기" and "세일 걸기". It answers true once the
// server accepted a change; the products screen then loads the catalogue again.

#include "AppExport.h"
#include "models/Product.h"
#include "screens/DialogForm.h"

#include <QCoroTask>
#include <QDateTime>

class Button;
class Chip;
class QLabel;
class TextField;

class APP_EXPORT SaleDialog final : public DialogForm {
    Q_OBJECT
public:
    // Opens the dialog over the window of `over` and waits until it closes: true when the server
    // accepted a change.
    static QCoro::Task<bool> run(QWidget *over, MartProduct product);
    static SaleDialog *shownOver(QWidget *window);

    explicit SaleDialog(MartProduct product, QWidget *parent = nullptr);

    // The durations offered, in hours (0: until the owner takes the sale down).
    static constexpr int durations[] = {1, 2, 3, 6, 0};
    static QString chipLabel(int hours);

    // The duration chosen, in hours (0: until taken down).
    int hours() const { return _hours; }

    // Parts.
    TextField *priceField() const { return _priceC; }
    QLabel *lineLabel() const { return _line; }
    Chip *chip(int index) const { return _chips[index]; }
    Button *endButton() const;
    Button *closeButton() const;
    Button *sendButton() const;

    static constexpr int accepted = 100; // the answer of a dialog whose change the server accepted

private:
    QCoro::Task<> _send(bool end);
    // Sets the sale as typed and chosen, or ends it.
    QCoro::Task<> _put(bool end);
    qint64 _sale() const; // the sale price typed (0 when none can be read)
    void _choose(int hours);
    void redraw() override;
    // The end of a sale set at `now` for `_hours` (none for 0 hours or when ending).
    std::optional<QDateTime> _endAt(bool end, const QDateTime &now = QDateTime::currentDateTime()) const;

    const MartProduct _product;
    int _hours = 3;
    TextField *_priceC = nullptr;
    QLabel *_line = nullptr;
    Chip *_chips[5] = {};
};
