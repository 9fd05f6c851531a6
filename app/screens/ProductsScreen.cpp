/*
 * Connects the catalogue's board to the widgets that show it. Presses on rows arrive from the list
 * as a part and a product, and become a call on the board or a dialog; the board answers with its
 * changed signal, and _draw then copies its state into the widgets. An in-place price edit is
 * shared between the board, which knows the edited product and whether its price is being stored,
 * and the one PriceField, which holds the typed text. The edit opens in _startEdit, is handed over
 * by Enter or by a press caught in eventFilter, and ends on screen when _draw finds no edited
 * product.
 */
#include "ProductsScreen.h"

#include "TolvaneApp.h"
#include "boards/ProductsBoard.h"
#include "screens/ProductDialog.h"
#include "screens/ProductList.h"
#include "screens/SaleDialog.h"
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
    const auto &st = theme::current().products.priceField;
    setObjectName(QStringLiteral("priceField"));
    _edit = new QLineEdit(this);
    _edit->setObjectName(QStringLiteral("priceEdit"));
    theme::styleLineEdit(_edit);
    _edit->setFont(st.font);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint only steers on-screen keyboards and checks nothing: other characters can still be
    // typed, and the text goes to the board as it stands.
    _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _edit->setAccessibleName(QStringLiteral("값"));
    QPalette pal = _edit->palette();
    pal.setColor(QPalette::Text, st.text);
    _edit->setPalette(pal);
    // Focus given to the PriceField itself lands in the line edit.
    setFocusProxy(_edit);
    _unit = ui::label(QStringLiteral("원"), st.unitFont, st.unit, this);
    _spinner = new Spinner(st.spinner, this);
    _spinner->hide();
}

void PriceField::setSaving(bool saving) {
    _saving = saving;
    _edit->setEnabled(!saving);
    _spinner->setVisible(saving);
    // Saving changes how the inside is divided but not the widget's size, so Qt would send no
    // resize. The handler ignores its argument, which makes the null event fine here.
    resizeEvent(nullptr);
    update();
}

// Places the parts from the right edge inwards and leaves the rest to the line edit. With a width
// of 120, a padding of 10 and a unit 14 wide, the unit starts at 96 and the edit runs from 10 to
// 92; a spinner of 16 shown while saving moves both 22 to the left.
void PriceField::resizeEvent(QResizeEvent *) {
    const auto &st = theme::current().products.priceField;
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
    const auto &st = theme::current().products.priceField;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen stroke is centred on its path, so the rectangle is drawn in by half the border; on the
    // widget's very edge the outer half would be cut off.
    const qreal half = st.borderWidth / 2;
    p.setPen(QPen(st.border, st.borderWidth));
    p.setBrush(_saving ? st.fillDisabled : st.fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), st.radius, st.radius);
}

// ---------------------------------------------------------------- screen

ProductsScreen::ProductsScreen(QWidget *parent) : QWidget(parent), _board(new ProductsBoard(this)) {
    const Theme &t = theme::current();
    setObjectName(QStringLiteral("productsScreen"));

    // The progress indicator until the first load has ended, the failure pane, the content.
    QPointer<ProductsBoard> board(_board);
    // The callback can be kept longer than the board lives, hence the guarded pointer instead of a
    // captured this.
    _stack = new LoadStack([board] {
        if (board)
            detach(board->load(), "loading the products");
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

    // The content: the bar, a divider, the rows or the empty text.
    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This call also creates the search field, the count labels and the bar's layout, so it has to
    // come before the connections and the first _draw below.
    column->addWidget(_toolBar());
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, _content));
    _listOrEmpty = new QStackedWidget(_content);
    _list = new ProductList(_listOrEmpty);
    connect(_list, &ProductList::partPressed, this, [this](const MartProduct &product, ProductRow::Part part) {
        switch (part) {
        case ProductRow::Part::price:
            if (_board->editId() != product.id) // the open field keeps what is typed in it
                _startEdit(product);
            break;
        case ProductRow::Part::stock:
            _board->toggle(product.id);
            break;
        case ProductRow::Part::sale:
            detach(openSale(product), "the sale dialog");
            break;
        case ProductRow::Part::edit:
            detach(openProduct(product), "the product dialog");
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
    // Enter only hands the text over. The field stays open until the board reports that no product
    // is being edited.
    connect(_editC->edit(), &QLineEdit::returnPressed, this, [this] { _board->savePrice(_editC->edit()->text()); });

    connect(_searchC->edit(), &QLineEdit::textChanged, _board, &ProductsBoard::setQuery);
    connect(_board, &ProductsBoard::changed, this, &ProductsScreen::_draw);
    connect(_board, &ProductsBoard::failed, this, [this](const QString &text) { Toast::show(this, text); });
    // setSaving disables the line edit, and a disabled widget loses the keyboard. After a failed
    // store the focus goes back for another try, unless the edit has moved to another product
    // meanwhile. A disabled edit refuses focus, so this works only once saving has been drawn as
    // over.
    connect(_board, &ProductsBoard::priceNotStored, this, [this](qint64 id) {
        if (_board->editId() == id)
            _editC->edit()->setFocus(Qt::OtherFocusReason);
    });
    // Both come after the connections, so no signal sent by the load is missed.
    _draw();
    detach(_board->load(), "loading the products");
}

// The filter sits on the application and is still there if the screen goes while a price is open.
// Removing a filter that is not installed does nothing.
ProductsScreen::~ProductsScreen() { qApp->removeEventFilter(this); }

// The bar is made without a parent and gets one when the caller adds it to its layout. The three
// count labels start empty; _draw fills them.
QWidget *ProductsScreen::_toolBar() {
    const Theme &t = theme::current();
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
    // Kept because _fitBar asks this layout how much room the bar needs.
    _barRow = row;
    _add = new Button(QStringLiteral("상품 추가"), st.addButton, bar);
    _add->setObjectName(QStringLiteral("addProduct"));
    _add->setIconShape(Icon::plus);
    connect(_add, &QAbstractButton::clicked, this, [this] { detach(openProduct(), "the product dialog"); });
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
    // A layout leaves hidden widgets out of its size hint, so a hidden hint's width and one
    // spacing are added back. If the bar needs 600 without the hint, and the hint is 180 with a
    // spacing of 12, the limit is 792 whether the hint is shown or not, and it does not flicker
    // near the limit.
    _hint->setVisible(width() >= _barRow->sizeHint().width() + hidden);
}

// ---------------------------------------------------------------- drawing

void ProductsScreen::_draw() {
    // The end of an edit is handled before the early return below, so neither the field nor the
    // application filter outlasts the edit when the content is not drawn.
    const std::optional<qint64> editId = _board->editId();
    if (!editId) {
        _editC->hide();
        if (_watchingPresses)
            qApp->removeEventFilter(this);
        _watchingPresses = false;
    }
    if (!_stack->showState(_board->loading(), _board->error()))
        return;
    _stack->setCurrentWidget(_content);
    _count->setText(_board->countText());
    const QString soldOut = _board->soldOutText();
    _soldOut->setText(soldOut);
    _soldOut->setVisible(!soldOut.isEmpty());
    const QString sale = _board->saleText();
    _onSale->setText(sale);
    _onSale->setVisible(!sale.isEmpty());
    // The texts and visibility set above change the width the bar needs.
    _fitBar();

    const QList<MartProduct> shown = _board->shown();
    if (shown.isEmpty()) {
        _empty->setText(_board->emptyText());
        _listOrEmpty->setCurrentWidget(_empty);
    } else {
        _listOrEmpty->setCurrentWidget(_list);
    }
    // Passed on even when empty, so the list behind the empty text keeps no old rows.
    _list->setProducts(shown, editId);
    _editC->setSaving(_board->savingPrice());
}

// ---------------------------------------------------------------- price in place

void ProductsScreen::_startEdit(const MartProduct &product) {
    // The text is set before the board draws the opened row. A mouse press on another row has gone
    // through eventFilter by now, which read the previous edit's text before it is replaced here.
    _editC->edit()->setText(QString::number(product.price));
    _board->startEdit(product.id); // draws: lays the field over the row
    _editC->show();
    _editC->edit()->setFocus(Qt::MouseFocusReason);
    _editC->edit()->selectAll();
    // The filter sees the events of the whole application, so it is installed only for the time of
    // an edit, and the flag keeps installation and removal paired.
    if (!_watchingPresses) {
        qApp->installEventFilter(this); // a press anywhere outside the field stores the price
        _watchingPresses = true;
    }
}

// Hands over the typed price on a press outside the field, but not while a store is running, the
// screen is hidden or a dialog lies over the window. The press is not swallowed: one on a stock
// switch stores the price and still reaches the switch.
bool ProductsScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && _board->editId() && !_board->savingPrice() && isVisible() &&
        !Dialog::openOver(window())) {
        // A press reaches the filter once per widget it is offered to; only the first one counts.
        auto *press = static_cast<QMouseEvent *>(event);
        // A press can be offered to a window object before any widget. The cast then gives null,
        // and the press is not marked as seen, so its later arrival at a widget still counts.
        auto *w = qobject_cast<QWidget *>(watched);
        const bool first = press->timestamp() != _pressSeen || press != _pressEvent;
        if (w && first) {
            _pressSeen = press->timestamp();
            _pressEvent = press;
            if (w != _editC && !_editC->isAncestorOf(w))
                _board->savePrice(_editC->edit()->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- dialogs

QCoro::Task<> ProductsScreen::openProduct(std::optional<MartProduct> product) {
    // The screen may be destroyed while the dialog is open, so members are touched after the wait
    // only once this pointer has been checked.
    QPointer self(this);
    const bool stored = co_await ProductDialog::run(this, std::move(product));
    if (!stillShown(self) || !stored)
        co_return;
    co_await _board->load();
}

// The product is taken by value: a coroutine keeps its own copy, which does not depend on the
// list's rows.
QCoro::Task<> ProductsScreen::openSale(MartProduct product) {
    QPointer self(this);
    const bool stored = co_await SaleDialog::run(this, std::move(product));
    if (!stillShown(self) || !stored)
        co_return;
    co_await _board->load();
}
