/*
 * Runs the sale dialog as a coroutine: it builds the form, opens it in a Dialog frame with buttons
 * chosen by whether the product is on sale, and waits for the frame's answer. The typed price and
 * the chosen duration go to the board, and redraw shows the board's state on the chips and
 * buttons. The form exists before its frame, so the button getters return null until run has set
 * the frame.
 */
#include "SaleDialog.h"

#include "boards/SaleDialogBoard.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/ChipRow.h"
#include "widgets/Dialog.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const theme::ProductsStyle &looks() { return theme::current().products; }
} // namespace

SaleDialog::SaleDialog(MartProduct product, QWidget *parent)
    : SaleDialog(new SaleDialogBoard(std::move(product)), parent) {}

// The base class gets the same accepted code that run compares the answer with; the two must stay
// the same value.
SaleDialog::SaleDialog(SaleDialogBoard *board, QWidget *parent) : DialogForm(board, accepted, parent), _board(board) {
    const Theme &t = theme::current();
    const auto &st = looks();
    setObjectName(QStringLiteral("saleDialog"));
    QVBoxLayout *fields = column();

    _line = ui::label(_board->line(), st.saleLineFont, st.saleLine, this);
    _line->setObjectName(QStringLiteral("saleLine"));
    _line->setWordWrap(true);
    fields->addWidget(_line);

    _priceC = new TextField(QStringLiteral("세일 값"), t.textField, this);
    _priceC->setObjectName(QStringLiteral("salePrice"));
    _priceC->setUnit(QStringLiteral("원"));
    _priceC->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (const QString start = _board->startPrice(); !start.isEmpty())
        _priceC->edit()->setText(start);
    // Enter does not pass through the send button, so it has to check for a running request
    // itself.
    connect(_priceC->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy())
            _send(false);
    });
    fields->addWidget(_priceC);

    auto *how = ui::label(QStringLiteral("얼마 동안"), st.choiceLabelFont, st.choiceLabel, this);
    fields->addWidget(how);
    auto *chips = new ChipRow(st.hourChip.spacing, this);
    // The bound must match the size of _chips and the board's durations; redraw runs over the same
    // five.
    for (int k = 0; k < 5; ++k) {
        const int hours = SaleDialogBoard::durations[k];
        _chips[k] = new Chip(SaleDialogBoard::chipLabel(hours), st.hourChip);
        _chips[k]->setObjectName(QStringLiteral("hours%1").arg(hours));
        connect(_chips[k], &QAbstractButton::clicked, _board, [this, hours] { _board->choose(hours); });
        chips->add(_chips[k]);
    }
    fields->addWidget(chips);

    addErrorLine(QStringLiteral("saleError"));
    redraw();
}

int SaleDialog::hours() const { return _board->hours(); }

// Button positions follow the order built in run. On sale they are end 0, close 1, send 2;
// otherwise close 0, send 1, and there is no end button.
Button *SaleDialog::endButton() const { return _frame && _board->product().onSale ? _frame->button(0) : nullptr; }
Button *SaleDialog::closeButton() const { return _frame ? _frame->button(_board->product().onSale ? 1 : 0) : nullptr; }
Button *SaleDialog::sendButton() const { return _frame ? _frame->button(_board->product().onSale ? 2 : 1) : nullptr; }

QCoro::Task<bool> SaleDialog::run(QWidget *over, MartProduct product) {
    // Read before the product is moved into the body.
    const bool onSale = product.onSale;
    auto *body = new SaleDialog(std::move(product));
    Dialog::Spec spec{QStringLiteral("타임세일"), QString()};
    spec.body = body;
    spec.width = looks().saleDialogWidth;
    if (onSale)
        spec.buttons << Dialog::ButtonSpec{QStringLiteral("세일 걷기"), Dialog::Kind::dangerText, false};
    spec.buttons << Dialog::ButtonSpec{QStringLiteral("닫기"), Dialog::Kind::text}
                 << Dialog::ButtonSpec{QStringLiteral("세일 걸기"), Dialog::Kind::filled, false};
    QPointer<Dialog> dialog = Dialog::open(over, spec);
    if (!dialog)
        co_return false;
    body->_frame = dialog;
    // Position 0 ends the sale only when the product was on sale at opening; without a sale that
    // place belongs to the close button.
    connect(dialog, &Dialog::pressed, body, [body, onSale](int k) { body->_send(onSale && k == 0); });
    // The constructor drew without a frame, so the buttons get their first state here.
    body->redraw();
    body->_priceC->edit()->setFocus(Qt::OtherFocusReason);
    // Any answer other than accepted, such as closing the dialog, gives false, and the caller does
    // not load again.
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    co_return answer == accepted;
}

SaleDialog *SaleDialog::shownOver(QWidget *window) { return Dialog::bodyOver<SaleDialog>(window); }

void SaleDialog::redraw() {
    for (int k = 0; k < 5; ++k)
        _chips[k]->setTone(SaleDialogBoard::durations[k] == _board->hours() ? Chip::Tone::current : Chip::Tone::plain);
    showWork({endButton(), closeButton(), sendButton()}, sendButton(), QStringLiteral("세일 걸기"),
             QStringLiteral("거는 중…"));
}

// Starts the request without waiting for it. Ending ignores the typed price; sending passes the
// raw text, which the board checks.
void SaleDialog::_send(bool end) {
    if (end)
        detach(_board->end(), "ending a sale");
    else
        detach(_board->send(_priceC->text()), "setting a sale");
}
