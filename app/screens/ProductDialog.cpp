/*
 * Builds the form for one product and carries it from opening to answer. `run` makes the form,
 * opens a dialog around it, sets `_frame` and only then redraws, because the title and the bottom
 * buttons belong to the frame. Typed text stays in the fields until `_save` hands it to the board,
 * while a picked photo goes to the preview and the board at once. Saving and deleting run as
 * detached coroutines, and `redraw` brings the texts and buttons in line with the board's state.
 */
#include "ProductDialog.h"

#include "boards/ProductDialogBoard.h"
#include "config/Links.h"
#include "platform/Platform.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Dialog.h"
#include "widgets/NetImage.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// Previews are decoded at twice the box's width.
constexpr int previewDecodeWidth = 176;

const theme::ProductsStyle &looks() { return theme::current().products; }

} // namespace

// Only wraps the product in a board; the private constructor does the building and can read
// `_board` from its first line.
ProductDialog::ProductDialog(std::optional<MartProduct> product, QWidget *parent)
    : ProductDialog(new ProductDialogBoard(std::move(product)), parent) {}

// Runs before `run` has set `_frame`, so the `redraw` at its end cannot reach the title or the
// bottom buttons yet; `run` calls it again for those. `_photoPicker` has to come before that
// `redraw`, which uses `_photo` without a null check.
ProductDialog::ProductDialog(ProductDialogBoard *board, QWidget *parent)
    : DialogForm(board, stored, parent), _board(board) {
    const Theme &t = theme::current();
    setObjectName(QStringLiteral("productDialog"));
    QVBoxLayout *fields = column();

    auto *photoArea = new QWidget(this);
    _photoPicker(photoArea);
    fields->addWidget(photoArea);

    _name = new TextField(QStringLiteral("상품 이름"), t.textField, this);
    _name->setObjectName(QStringLiteral("productName"));
    fields->addWidget(_name);
    _size = new TextField(QStringLiteral("중량·개수"), t.textField, this);
    _size->setObjectName(QStringLiteral("productSize"));
    _size->setHint(QStringLiteral("예) 500g · 10개입"));
    fields->addWidget(_size);
    _priceC = new TextField(QStringLiteral("값"), t.textField, this);
    _priceC->setObjectName(QStringLiteral("productPrice"));
    _priceC->setUnit(QStringLiteral("원"));
    _priceC->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fields->addWidget(_priceC);
    // An existing product fills the fields. The price goes in as bare digits: 12000 becomes
    // "12000", with no separator, and the unit stays outside the text.
    if (const auto &product = _board->product()) {
        _name->edit()->setText(product->name);
        _size->edit()->setText(product->size);
        _priceC->edit()->setText(QString::number(product->price));
    }
    // Enter in the price field saves as the button does. The `busy` check is needed because this
    // path does not pass through a button that could be disabled during a save.
    connect(_priceC->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy())
            _save();
    });

    addErrorLine(QStringLiteral("productError"));
    redraw();
}

void ProductDialog::_photoPicker(QWidget *area) {
    const auto &st = looks();
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(st.previewGap);
    _preview = new NetImage(QSize(st.preview, st.preview), st.previewRadius, Icon::image, area);
    _preview->setObjectName(QStringLiteral("productPreview"));
    if (const auto &product = _board->product())
        _preview->setUrl(links::thumbUrl(product->shownPhoto(), previewDecodeWidth), previewDecodeWidth);
    else
        _preview->setUrl(QString(), previewDecodeWidth);
    row->addWidget(_preview, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    _photo = new Button(QString(), theme::current().outlinedButton, area);
    _photo->setObjectName(QStringLiteral("pickPhoto"));
    connect(_photo, &QAbstractButton::clicked, this, [this] { _pick(); });
    side->addWidget(_photo, 0, Qt::AlignLeft);
    for (const QString &line : {QStringLiteral("사진은 검수를 거친 뒤 손님 앱에 나갑니다."),
                                QStringLiteral("값과 품절은 검수와 상관없이 바로 돕니다.")}) {
        auto *help = ui::label(line, st.helpFont, st.help, area);
        help->setWordWrap(true);
        side->addWidget(help);
    }
    side->addStretch(1);
    row->addLayout(side, 1);
}

bool ProductDialog::isNew() const { return _board->isNew(); }

// The buttons are always "지우기" (hidden while the product is new), "닫기" and "저장".
Button *ProductDialog::deleteButton() const { return _frame && !isNew() ? _frame->button(0) : nullptr; }
Button *ProductDialog::closeButton() const { return _frame ? _frame->button(1) : nullptr; }
// The numbers 0, 1 and 2 are positions in `spec.buttons` in `run`. Moving a button there means
// changing these getters, `redraw` and the `pressed` handler with it.
Button *ProductDialog::saveButton() const { return _frame ? _frame->button(2) : nullptr; }

QCoro::Task<bool> ProductDialog::run(QWidget *over, std::optional<MartProduct> product) {
    // Taken before `product` is moved into the form. It only decides how the delete button starts
    // out; `redraw` governs it afterwards.
    const bool isNew = !product;
    auto *body = new ProductDialog(std::move(product));
    Dialog::Spec spec{body->_board->title(), QString()};
    spec.body = body;
    spec.width = looks().productDialogWidth;
    spec.scrollBody = true;
    // "지우기" waits hidden in a new product's dialog: an add whose photo upload failed turns the
    // dialog into the created product's.
    spec.buttons << Dialog::ButtonSpec{QStringLiteral("지우기"), Dialog::Kind::dangerText, false, !isNew}
                 << Dialog::ButtonSpec{QStringLiteral("닫기"), Dialog::Kind::text}
                 << Dialog::ButtonSpec{QStringLiteral("저장"), Dialog::Kind::filled, false};
    // Whatever was stored counts, even when the dialog is gone by the time it is answered.
    const auto storedSomething = std::make_shared<bool>(false);
    // The flag is on the heap and shared by this handler and the coroutine, so it can still be
    // read after the form and this connection are gone.
    connect(body->_board, &ProductDialogBoard::stored, body, [storedSomething] { *storedSomething = true; });
    QPointer<Dialog> dialog = Dialog::open(over, spec);
    if (!dialog)
        co_return false;
    body->_frame = dialog;
    // `body` is the context object: when the form is destroyed the connection goes with it, and
    // the handler cannot run on a dead form.
    connect(dialog, &Dialog::pressed, body, [body](int k) {
        if (k == 0)
            detach(body->_delete(), "deleting a product");
        else
            body->_save();
    });
    body->redraw();
    body->_name->edit()->setFocus(Qt::OtherFocusReason); // the name is typed first
    // `stored` is 100, well clear of the button positions 0 to 2, so an answer that is a button's
    // position is not taken for a stored product.
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    // A product added or stored before a failed photo upload is in the catalogue: the screen loads
    // it however the dialog was closed.
    co_return answer == stored || *storedSomething;
}

ProductDialog *ProductDialog::shownOver(QWidget *window) { return Dialog::bodyOver<ProductDialog>(window); }

void ProductDialog::redraw() {
    if (_frame) {
        _frame->setTitle(_board->title());
        // Asks the frame directly, because `deleteButton` returns null while the product is new
        // and so could not be used to hide the button.
        _frame->button(0)->setVisible(!isNew());
    }
    _photo->setText(_board->photoButtonText());
    _photo->updateGeometry();
    _photo->setEnabled(!busy());
    // The list may hold nulls: all three getters return null before `_frame` is set, and
    // `deleteButton` does so for a new product.
    showWork({deleteButton(), closeButton(), saveButton()}, saveButton(), QStringLiteral("저장"),
             QStringLiteral("저장하는 중…"));
}

// The form may be destroyed while the picker is open, so `self` is tested before any member is
// touched.
void ProductDialog::_pick() {
    QPointer self(this);
    const std::optional<QString> picked = platform::filePicker().pickImage();
    if (!self || !picked)
        return; // cancelled: nothing changes
    _preview->setFile(*picked, previewDecodeWidth);
    _board->pickPhoto(*picked);
}

// Hands over the texts as typed, the price still a string. `detach` lets the key or click handler
// return while the save goes on.
void ProductDialog::_save() {
    detach(_board->save(_name->text(), _size->text(), _priceC->text()), "storing a product");
}

// A new product has nothing to delete and returns at once. The question's buttons count from 0, so
// only answer 1, "지우기", goes on to `remove`; any other answer leaves the product alone. `self` is
// tested first because the form may have gone while the question was open.
QCoro::Task<> ProductDialog::_delete() {
    QPointer self(this);
    if (!_board->product())
        co_return;
    Dialog::Spec spec{QStringLiteral("이 상품을 지울까요?"),
                      QStringLiteral("내일 다시 들어올 물건이면 지우지 말고 품절로 꺼 두세요.")};
    spec.buttons = {{QStringLiteral("닫기"), Dialog::Kind::text}, {QStringLiteral("지우기"), Dialog::Kind::danger}};
    const int answer = co_await Dialog::ask(this, spec);
    if (!self || answer != 1)
        co_return;
    co_await _board->remove();
}
