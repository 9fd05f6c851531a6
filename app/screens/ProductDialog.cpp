#include "ProductDialog.h"

#include "config/Links.h"
#include "models/Money.h"
#include "platform/Platform.h"
#include "services/RadaApi.h"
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

namespace {

// Previews are decoded at twice the box's width.
constexpr int previewDecodeWidth = 176;

const theme::ProductsStyle &looks() { return Rada::theme().products; }

} // namespace

ProductDialog::ProductDialog(std::optional<MartProduct> product, QWidget *parent)
    : DialogForm(parent), _isNew(!product), _product(std::move(product)) {
    const Theme &t = Rada::theme();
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
    _size->edit()->setPlaceholderText(QStringLiteral("예) 500g · 10개입"));
    fields->addWidget(_size);
    _priceC = new TextField(QStringLiteral("값"), t.textField, this);
    _priceC->setObjectName(QStringLiteral("productPrice"));
    _priceC->setUnit(QStringLiteral("원"));
    _priceC->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fields->addWidget(_priceC);
    if (_product) {
        _name->edit()->setText(_product->name);
        _size->edit()->setText(_product->size);
        _priceC->edit()->setText(QString::number(_product->price));
    }
    connect(_priceC->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!busy())
            detach(_save(), "storing a product");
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
    if (_product)
        _preview->setUrl(links::thumbUrl(_product->shownPhoto(), previewDecodeWidth), previewDecodeWidth);
    else
        _preview->setUrl(QString(), previewDecodeWidth);
    row->addWidget(_preview, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    _photo = new Button(QString(), Rada::theme().outlinedButton, area);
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

// The buttons are always "지우기" (hidden while the product is new), "닫기" and "저장".
Button *ProductDialog::deleteButton() const { return _frame && !_isNew ? _frame->button(0) : nullptr; }
Button *ProductDialog::closeButton() const { return _frame ? _frame->button(1) : nullptr; }
Button *ProductDialog::saveButton() const { return _frame ? _frame->button(2) : nullptr; }

QString ProductDialog::_title(bool isNew) {
    return isNew ? QStringLiteral("상품 추가") : QStringLiteral("상품 고치기");
}

QCoro::Task<bool> ProductDialog::run(QWidget *over, std::optional<MartProduct> product) {
    const bool isNew = !product;
    auto *body = new ProductDialog(std::move(product));
    Dialog::Spec spec{_title(isNew), QString()};
    spec.body = body;
    spec.width = looks().productDialogWidth;
    spec.scrollBody = true;
    // "지우기" waits hidden in a new product's dialog: an add whose photo upload failed turns the
    // dialog into the created product's.
    spec.buttons << Dialog::ButtonSpec{QStringLiteral("지우기"), Dialog::Kind::dangerText, false, !isNew}
                 << Dialog::ButtonSpec{QStringLiteral("닫기"), Dialog::Kind::text}
                 << Dialog::ButtonSpec{QStringLiteral("저장"), Dialog::Kind::filled, false};
    QPointer<Dialog> dialog = Dialog::open(over, spec);
    if (!dialog)
        co_return false;
    body->_frame = dialog;
    connect(dialog, &Dialog::pressed, body, [body](int k) {
        if (k == 0)
            detach(body->_delete(), "deleting a product");
        else
            detach(body->_save(), "storing a product");
    });
    body->redraw();
    body->_name->edit()->setFocus(Qt::OtherFocusReason); // the name is typed first
    const std::shared_ptr<bool> storedSomething = body->_storedSomething;
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    // A product added or stored before a failed photo upload is in the catalogue: the screen loads
    // it however the dialog was closed.
    co_return answer == stored || *storedSomething;
}

ProductDialog *ProductDialog::shownOver(QWidget *window) { return Dialog::bodyOver<ProductDialog>(window); }

void ProductDialog::redraw() {
    if (_frame) {
        _frame->setTitle(_title(_isNew));
        _frame->button(0)->setVisible(!_isNew);
    }
    _photo->setText(_file ? QStringLiteral("다른 사진") : QStringLiteral("사진 고르기"));
    _photo->updateGeometry();
    _photo->setEnabled(!busy());
    showWork({deleteButton(), closeButton(), saveButton()}, saveButton(), QStringLiteral("저장"),
             QStringLiteral("저장하는 중…"));
}

void ProductDialog::_pick() {
    QPointer self(this);
    const std::optional<QString> picked = platform::filePicker().pickImage();
    if (!self || !picked)
        return; // cancelled: nothing changes
    _file = *picked;
    _preview->setFile(*picked, previewDecodeWidth);
    redraw();
}

QCoro::Task<> ProductDialog::_save() {
    const QString name = _name->text().trimmed();
    const std::optional<qint64> price = money::typed(_priceC->text());
    if (name.isEmpty()) {
        refuse(QStringLiteral("상품 이름을 적어 주세요."));
        co_return;
    }
    if (!price || *price <= 0) {
        refuse(QStringLiteral("값을 숫자로 적어 주세요."));
        co_return;
    }
    co_await work([this] { return _store(); }, stored);
}

QCoro::Task<> ProductDialog::_store() {
    QPointer self(this);
    MartProduct sent;
    sent.id = _product ? _product->id : 0;
    sent.name = _name->text().trimmed();
    sent.size = _size->text().trimmed();
    sent.price = money::typed(_priceC->text()).value_or(0);
    sent.inStock = _product ? _product->inStock : true;
    sent.photoUrl = _product ? _product->photoUrl : QString();
    sent.sort = _product ? _product->sort : 0;
    const std::optional<QString> file = _file;
    const std::shared_ptr<bool> changed = _storedSomething; // outlives the dialog
    MartProduct answer;
    if (_isNew) {
        answer = co_await RadaApi::i().addProduct(sent);
        if (self && answer.id != 0) {
            // Created: from here on the dialog edits that product (its title and "지우기" say so),
            // so that storing again after a failed photo upload does not add it a second time.
            _isNew = false;
            _product = answer;
        }
    } else {
        answer = co_await RadaApi::i().saveProduct(sent);
    }
    *changed = true;
    if (file)
        co_await RadaApi::i().uploadProductPhoto(answer.id != 0 ? answer.id : sent.id, *file);
}

QCoro::Task<> ProductDialog::_delete() {
    QPointer self(this);
    if (!_product)
        co_return;
    Dialog::Spec spec{QStringLiteral("이 상품을 지울까요?"),
                      QStringLiteral("내일 다시 들어올 물건이면 지우지 말고 품절로 꺼 두세요.")};
    spec.buttons = {{QStringLiteral("닫기"), Dialog::Kind::text}, {QStringLiteral("지우기"), Dialog::Kind::danger}};
    const int answer = co_await Dialog::ask(this, spec);
    if (!self || answer != 1)
        co_return;
    co_await work([id = _product->id] { return RadaApi::i().deleteProduct(id); }, stored);
}
