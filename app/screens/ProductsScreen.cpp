#include "ProductsScreen.h"

#include "TolvaneApp.h"
#include "models/Failure.h"
#include "screens/ProductDialog.h"
#include "screens/ProductList.h"
#include "screens/SaleDialog.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Dialog.h"
#include "widgets/Icons.h"
#include "widgets/LoadError.h"
#include "widgets/LoadStack.h"
#include "widgets/SearchField.h"
#include "widgets/Spinner.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- price field

PriceField::PriceField(QWidget *parent) : QWidget(parent) {
    const auto &st = Rada::theme().products.priceField;
    setObjectName(QStringLiteral("priceField"));
    _edit = new QLineEdit(this);
    _edit->setObjectName(QStringLiteral("priceEdit"));
    _edit->setStyleSheet(Rada::theme().lineEditSheet());
    _edit->setFrame(false);
    _edit->setFont(st.font);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _edit->setAccessibleName(QStringLiteral("값"));
    QPalette pal = _edit->palette();
    pal.setColor(QPalette::Text, st.text);
    _edit->setPalette(pal);
    setFocusProxy(_edit);
    _unit = ui::label(QStringLiteral("원"), st.unitFont, st.unit, this);
    _spinner = new Spinner(st.spinner, this);
    _spinner->hide();
}

void PriceField::setSaving(bool saving) {
    _saving = saving;
    _edit->setEnabled(!saving);
    _spinner->setVisible(saving);
    resizeEvent(nullptr);
    update();
}

void PriceField::resizeEvent(QResizeEvent *) {
    const auto &st = Rada::theme().products.priceField;
    int right = width() - st.paddingH;
    if (_saving) {
        _spinner->setGeometry(right - st.spinner.size, (height() - st.spinner.size) / 2, st.spinner.size,
                              st.spinner.size);
        right -= st.spinner.size + 6;
    }
    const int unitWidth = _unit->sizeHint().width();
    _unit->setGeometry(right - unitWidth, 0, unitWidth, height());
    right -= unitWidth + 4;
    const int h = _edit->sizeHint().height();
    _edit->setGeometry(st.paddingH, (height() - h) / 2, right - st.paddingH, h);
}

void PriceField::paintEvent(QPaintEvent *) {
    const auto &st = Rada::theme().products.priceField;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = st.borderWidth / 2;
    p.setPen(QPen(st.border, st.borderWidth));
    p.setBrush(_saving ? st.fillDisabled : st.fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), st.radius, st.radius);
}

// ---------------------------------------------------------------- screen

ProductsScreen::ProductsScreen(QWidget *parent) : QWidget(parent) {
    const Theme &t = Rada::theme();
    setObjectName(QStringLiteral("productsScreen"));

    // The progress indicator until the first load has ended, the failure pane, the content.
    QPointer<ProductsScreen> self(this);
    _stack = new LoadStack([self] {
        if (self)
            detach(self->_load(), "loading the products");
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

    // The content: the bar, a divider, the rows or the empty text.
    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar());
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, _content));
    _listOrEmpty = new QStackedWidget(_content);
    _list = new ProductList(_listOrEmpty);
    connect(_list, &ProductList::partPressed, this, [this](const MartProduct &product, ProductRow::Part part) {
        switch (part) {
        case ProductRow::Part::price:
            if (_editId != product.id) // the open field keeps what is typed in it
                _startEdit(product);
            break;
        case ProductRow::Part::stock:
            _toggle(product);
            break;
        case ProductRow::Part::sale:
            detach(_sale(product), "the sale dialog");
            break;
        case ProductRow::Part::edit:
            detach(_open(product), "the product dialog");
            break;
        case ProductRow::Part::none:
            break;
        }
    });
    _listOrEmpty->addWidget(_list);
    _empty = ui::label({}, t.products.emptyFont, t.products.empty, _listOrEmpty);
    _empty->setObjectName(QStringLiteral("emptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _listOrEmpty->addWidget(_empty);
    column->addWidget(_listOrEmpty, 1);
    _stack->addWidget(_content);

    // The in-place price field: one for the screen, laid over the edited row by the list.
    _editC = new PriceField;
    _editC->hide();
    _list->setEditor(_editC);
    connect(_editC->edit(), &QLineEdit::returnPressed, this, [this] {
        if (MartProduct *p = _editId ? _find(*_editId) : nullptr; p && !_savingPrice)
            _saveEdit(*p);
    });

    // Every change of the search text draws the list again.
    connect(_searchC->edit(), &QLineEdit::textChanged, this, [this] { _redraw(); });
    _redraw();
    detach(_load(), "loading the products");
}

ProductsScreen::~ProductsScreen() { qApp->removeEventFilter(this); }

QWidget *ProductsScreen::_bar() {
    const Theme &t = Rada::theme();
    const auto &st = t.products;
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("productsBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(st.barPadding);
    row->setSpacing(st.barGap);
    _searchC = new SearchField(QStringLiteral("상품 이름으로 찾기"), t.searchField, bar);
    _searchC->setObjectName(QStringLiteral("productSearch"));
    _searchC->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // narrows in a narrow window
    _searchC->setMinimumWidth(st.searchMinWidth);
    row->addWidget(_searchC);
    _count = ui::label({}, st.countFont, st.count, bar);
    _count->setObjectName(QStringLiteral("productCount"));
    row->addWidget(_count);
    _soldOut = ui::label({}, st.countFont, st.soldOut, bar);
    _soldOut->setObjectName(QStringLiteral("soldOutCount"));
    row->addWidget(_soldOut);
    _onSale = ui::label({}, st.countFont, st.sale, bar);
    _onSale->setObjectName(QStringLiteral("saleCount"));
    row->addWidget(_onSale);
    row->addStretch(1);
    _hint = ui::label(QStringLiteral("값 칸을 눌러 바로 고칩니다"), st.hintFont, st.hint, bar);
    _hint->setObjectName(QStringLiteral("priceHint"));
    row->addWidget(_hint);
    _barRow = row;
    _add = new Button(QStringLiteral("상품 추가"), st.addButton, bar);
    _add->setObjectName(QStringLiteral("addProduct"));
    _add->setIconShape(Icon::plus);
    connect(_add, &QAbstractButton::clicked, this, [this] { detach(_open(), "the product dialog"); });
    row->addWidget(_add);
    return bar;
}

QWidget *ProductsScreen::current() const { return _stack->currentWidget(); }

LoadError *ProductsScreen::loadError() const { return _stack->failure(); }

void ProductsScreen::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _fitBar();
}

void ProductsScreen::_fitBar() {
    // The hint goes first when the bar has no room for everything (after a resize, or when a count
    // appears).
    const int hidden = _hint->isHidden() ? _hint->sizeHint().width() + _barRow->spacing() : 0;
    _hint->setVisible(width() >= _barRow->sizeHint().width() + hidden);
}

// ---------------------------------------------------------------- loading

QCoro::Task<> ProductsScreen::_load() {
    QPointer self(this);
    const quint64 mine = _loads.begin();
    std::exception_ptr failure;
    try {
        QList<MartProduct> products = co_await RadaApi::i().products();
        // An answer older than a catalogue already shown is dropped (it would put back what a
        // dialog changed since).
        if (!stillShown(self) || _loads.stale(mine))
            co_return;
        _loads.shown(mine);
        _showCatalogue(std::move(products));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self) || _loads.stale(mine))
        co_return;
    if (LoadError::isNetworkFailure(failure) && _products.isEmpty()) {
        std::optional<QPair<QDateTime, QList<MartProduct>>> stored;
        try {
            stored = RadaApi::i().cachedProducts();
        } catch (const std::exception &) {
            swallowed(lcApp(), "reading the stored products");
        }
        if (stored && !stored->second.isEmpty()) {
            _showCatalogue(stored->second); // shown like a fresh catalogue, with no notice
            co_return;
        }
    }
    _error = failure;
    _loading = false;
    _redraw();
}

void ProductsScreen::_showCatalogue(QList<MartProduct> products) {
    _products = std::move(products);
    _error = nullptr;
    _loading = false;
    // A price open for a product that is no longer in the catalogue closes with it.
    if (_editId && !_find(*_editId))
        _closeEdit();
    _redraw();
}

// ---------------------------------------------------------------- what is shown

QList<MartProduct> ProductsScreen::_shown() const {
    QString query = _searchC->text().trimmed();
    query.remove(u' ');
    query = query.toLower();
    if (query.isEmpty())
        return _products;
    QList<MartProduct> out;
    QString key;
    for (const MartProduct &p : _products) {
        key.clear();
        key.append(p.name).append(p.size).remove(u' ');
        if (key.contains(query, Qt::CaseInsensitive))
            out << p;
    }
    return out;
}

QString ProductsScreen::_countText() const { return QStringLiteral("상품 %1개").arg(_products.size()); }

QString ProductsScreen::_soldOutText() const {
    const auto n = std::count_if(_products.cbegin(), _products.cend(), [](const MartProduct &p) { return !p.inStock; });
    return n > 0 ? QStringLiteral("품절 %1").arg(n) : QString();
}

QString ProductsScreen::_saleText() const {
    const auto n = std::count_if(_products.cbegin(), _products.cend(), [](const MartProduct &p) { return p.onSale; });
    return n > 0 ? QStringLiteral("타임세일 %1").arg(n) : QString();
}

QString ProductsScreen::_emptyText() const {
    const QString typed = _searchC->text();
    return typed.isEmpty() ? QStringLiteral("아직 등록한 상품이 없어요.")
                           : QStringLiteral("'%1' 로 찾은 상품이 없어요.").arg(typed);
}

void ProductsScreen::_redraw() {
    _savingPrice = _editId && _pricesStoring.contains(*_editId);
    if (!_stack->showState(_loading, _error))
        return;
    _stack->setCurrentWidget(_content);
    _count->setText(_countText());
    const QString soldOut = _soldOutText();
    _soldOut->setText(soldOut);
    _soldOut->setVisible(!soldOut.isEmpty());
    const QString sale = _saleText();
    _onSale->setText(sale);
    _onSale->setVisible(!sale.isEmpty());
    _fitBar();

    const QList<MartProduct> shown = _shown();
    if (shown.isEmpty()) {
        _empty->setText(_emptyText());
        _listOrEmpty->setCurrentWidget(_empty);
    } else {
        _listOrEmpty->setCurrentWidget(_list);
    }
    _list->show(shown, _editId);
    _editC->setSaving(_savingPrice);
    if (!_editId)
        _editC->hide();
}

MartProduct *ProductsScreen::_find(qint64 id) {
    for (MartProduct &p : _products)
        if (p.id == id)
            return &p;
    return nullptr;
}

// ---------------------------------------------------------------- price in place

void ProductsScreen::_startEdit(const MartProduct &product) {
    _editId = product.id;
    _editC->edit()->setText(QString::number(product.price));
    _redraw(); // lays the field over the row
    _editC->show();
    _editC->edit()->setFocus(Qt::MouseFocusReason);
    _editC->edit()->selectAll();
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this); // a press anywhere outside the field stores the price
}

void ProductsScreen::_closeEdit() {
    _editId.reset();
    qApp->removeEventFilter(this);
    _editC->hide();
}

bool ProductsScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && _editId && !_savingPrice && isVisible() &&
        !Dialog::openOver(window())) {
        // A press reaches the filter once per widget it is offered to; only the first one counts.
        auto *press = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        const bool first = press->timestamp() != _pressSeen || press != _pressEvent;
        if (w && first) {
            _pressSeen = press->timestamp();
            _pressEvent = press;
            if (w != _editC && !_editC->isAncestorOf(w))
                if (MartProduct *p = _find(*_editId))
                    _saveEdit(*p);
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<qint64> ProductsScreen::_digits(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (digits.isEmpty() || !ok)
        return std::nullopt;
    return value;
}

void ProductsScreen::_saveEdit(MartProduct product) {
    const qint64 price = _digits(_editC->edit()->text()).value_or(0);
    if (price <= 0) {
        Toast::show(this, QStringLiteral("값을 숫자로 적어 주세요."));
        return; // the field stays open
    }
    if (price == product.price) {
        _closeEdit();
        _redraw();
        return;
    }
    _pricesStoring.insert(product.id);
    _redraw(); // the field waits, with its spinner, until the price is stored
    _send(product.id, _Request{price, product.inStock});
}

// ---------------------------------------------------------------- stock switch

void ProductsScreen::_toggle(MartProduct product) {
    if (MartProduct *p = _find(product.id))
        *p = p->copyWith(!product.inStock); // at once, before the server answers
    _redraw();
    _send(product.id, _Request{std::nullopt, product.inStock});
}

// ---------------------------------------------------------------- requests, one product at a time

void ProductsScreen::_send(qint64 id, _Request request) {
    _waiting[id] << request;
    if (!_sending.contains(id))
        detach(_sendInTurn(id), "storing a product");
}

QCoro::Task<> ProductsScreen::_sendInTurn(qint64 id) {
    QPointer self(this);
    _sending.insert(id);
    while (!_waiting.value(id).isEmpty()) {
        const _Request request = _waiting[id].takeFirst();
        const MartProduct *held = _find(id);
        if (!held) {
            // A reload took the product away (deleted meanwhile): there is nothing to store.
            if (request.price)
                _pricesStoring.remove(id);
            _redraw();
            continue;
        }
        // Built now, from the product as the list holds it: the answers of the requests before
        // it (a switch put back, a price stored) are in it.
        const MartProduct sent = request.price ? held->copyWith(std::nullopt, *request.price) : *held;
        std::exception_ptr failure;
        try {
            co_await RadaApi::i().saveProduct(sent);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!stillShown(self))
            co_return;
        if (request.price)
            _priceStored(id, *request.price, failure);
        else
            _stockStored(id, request.drawnStock, failure);
    }
    _waiting.remove(id);
    _sending.remove(id);
}

void ProductsScreen::_priceStored(qint64 id, qint64 price, std::exception_ptr failure) {
    _pricesStoring.remove(id);
    if (failure) {
        Toast::show(this, failureText(failure)); // an open field keeps the typed text
        _redraw();
        if (_editId == id)
            _editC->edit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (MartProduct *p = _find(id))
        *p = p->copyWith(std::nullopt, price); // every other value kept, the price paid now included
    if (_editId == id)                         // unless the owner opened another row's price meanwhile
        _closeEdit();
    _redraw();
}

void ProductsScreen::_stockStored(qint64 id, bool drawnStock, std::exception_ptr failure) {
    if (!failure)
        return;
    if (MartProduct *p = _find(id))
        *p = p->copyWith(drawnStock); // the switch goes back
    _redraw();
    Toast::show(this, failureText(failure));
}

// ---------------------------------------------------------------- dialogs

QCoro::Task<> ProductsScreen::_open(std::optional<MartProduct> product) {
    QPointer self(this);
    const bool stored = co_await _ProductDialog::run(this, std::move(product));
    if (!stillShown(self) || !stored)
        co_return;
    co_await _load();
}

QCoro::Task<> ProductsScreen::_sale(MartProduct product) {
    QPointer self(this);
    const bool stored = co_await _SaleDialog::run(this, std::move(product));
    if (!stillShown(self) || !stored)
        co_return;
    co_await _load();
}
