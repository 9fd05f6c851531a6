#pragma once
// The dialog in which the owner puts one product on a time-limited sale or ends its sale: the line
// "{name} · 평소 {price}원", the field "세일 값", the duration chips (1, 2, 3, 6 hours and "내릴 때까지"),
// an error line, and "세일 걷기" (while on sale), "닫기" and "세일 걸기". It answers true once the
// server accepted a change; the products screen then loads the catalogue again. It draws its board
// (`SaleDialogBoard`: the durations, the checks, the request) and forwards the typed price and the
// chosen duration.

#include "AppExport.h"
#include "models/Product.h"
#include "screens/DialogForm.h"

#include <QCoroTask>

class Button;
class SaleDialogBoard;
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

    SaleDialogBoard *board() const { return _board; }
    // The duration chosen, in hours (0: until taken down).
    int hours() const;

    // Parts.
    TextField *priceField() const { return _priceC; }
    QLabel *lineLabel() const { return _line; }
    Chip *chip(int index) const { return _chips[index]; }
    Button *endButton() const;
    Button *closeButton() const;
    Button *sendButton() const;

    static constexpr int accepted = 100; // the answer of a dialog whose change the server accepted

private:
    SaleDialog(SaleDialogBoard *board, QWidget *parent);
    // "세일 걸기" (and Enter in the field) or "세일 걷기".
    void _send(bool end);
    void redraw() override;

    SaleDialogBoard *const _board;
    TextField *_priceC = nullptr;
    QLabel *_line = nullptr;
    Chip *_chips[5] = {};
};
