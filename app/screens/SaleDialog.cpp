#include "SaleDialog.h"

#include "models/Money.h"
#include "screens/ProductRow.h"
#include "services/RadaApi.h"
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
const theme::ProductsStyle &looks() { return Rada::theme().products; }
} // namespace

SaleDialog::SaleDialog(MartProduct product, QWidget *parent) : DialogForm(parent), _product(std::move(product)) {
    const Theme &t = Rada::theme();
    const auto &st = looks();
    setObjectName(QStringLiteral("saleDialog"));
    QVBoxLayout *fields = column();

    _line = ui::label(QStringLiteral("%1 · 평소 %2").arg(_product.name, money::won(_product.price)), st.saleLineFont,
                      st.saleLine, this);
    _line->setObjectName(QStringLiteral("saleLine"));
    _line->setWordWrap(true);
    fields->addWidget(_line);

    _priceC = new TextField(QStringLiteral("세일 값"), t.textField, this);
    _priceC->setObjectName(QStringLiteral("salePrice"));
    _priceC->setUnit(QStringLiteral("원"));
    _priceC->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (_product.salePrice != 0)
        _priceC->edit()->setText(QString::number(_product.salePrice));
    connect(_priceC->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy())
            detach(_send(false), "setting a sale");
    });
    fields->addWidget(_priceC);

    auto *how = ui::label(QStringLiteral("얼마 동안"), st.choiceLabelFont, st.choiceLabel, this);
    fields->addWidget(how);
    auto *chips = new ChipRow(st.hourChip.spacing, this);
    for (int k = 0; k < 5; ++k) {
        const int hours = durations[k];
        _chips[k] = new Chip(chipLabel(hours), st.hourChip);
        _chips[k]->setObjectName(QStringLiteral("hours%1").arg(hours));
        connect(_chips[k], &QAbstractButton::clicked, this, [this, hours] { _choose(hours); });
        chips->add(_chips[k]);
    }
    fields->addWidget(chips);

    addErrorLine(QStringLiteral("saleError"));
    redraw();
}

QString SaleDialog::chipLabel(int hours) {
    return hours > 0 ? QStringLiteral("%1시간").arg(hours) : QStringLiteral("내릴 때까지");
}

Button *SaleDialog::endButton() const { return _frame && _product.onSale ? _frame->button(0) : nullptr; }
Button *SaleDialog::closeButton() const { return _frame ? _frame->button(_product.onSale ? 1 : 0) : nullptr; }
Button *SaleDialog::sendButton() const { return _frame ? _frame->button(_product.onSale ? 2 : 1) : nullptr; }

QCoro::Task<bool> SaleDialog::run(QWidget *over, MartProduct product) {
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
    connect(dialog, &Dialog::pressed, body,
            [body, onSale](int k) { detach(body->_send(onSale && k == 0), "setting a sale"); });
    body->redraw();
    body->_priceC->edit()->setFocus(Qt::OtherFocusReason);
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    co_return answer == accepted;
}

SaleDialog *SaleDialog::shownOver(QWidget *window) { return Dialog::bodyOver<SaleDialog>(window); }

qint64 SaleDialog::_sale() const { return money::typed(_priceC->text()).value_or(0); }

void SaleDialog::_choose(int hours) {
    _hours = hours; // choosing the chosen chip again keeps it
    redraw();
}

void SaleDialog::redraw() {
    for (int k = 0; k < 5; ++k)
        _chips[k]->setTone(durations[k] == _hours ? Chip::Tone::current : Chip::Tone::plain);
    showWork({endButton(), closeButton(), sendButton()}, sendButton(), QStringLiteral("세일 걸기"),
             QStringLiteral("거는 중…"));
}

QCoro::Task<> SaleDialog::_put(bool end) { co_await RadaApi::i().setSale(_product.id, _endAt(end), end ? 0 : _sale()); }

std::optional<QDateTime> SaleDialog::_endAt(bool end, const QDateTime &now) const {
    if (end || _hours == 0)
        return std::nullopt;
    return now.addSecs(qint64(_hours) * 3600);
}

QCoro::Task<> SaleDialog::_send(bool end) {
    if (!end) {
        if (_sale() < 1) {
            refuse(QStringLiteral("세일 값을 적어 주세요."));
            co_return;
        }
        if (_sale() >= _product.price) { // against the regular price, not a sale already running
            refuse(QStringLiteral("평소 값보다 싸야 해요."));
            co_return;
        }
    }
    co_await work([this, end] { return _put(end); }, accepted);
}
