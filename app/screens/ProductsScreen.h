#pragma once
// The products pane of the shell: the whole catalogue as one scrolling list under a bar with the
// search field, the catalogue's counts and "상품 추가". Per row the owner switches a product between
// "판매" and "품절", changes its price in place, opens the sale dialog and opens the product dialog.
// The catalogue is loaded when the screen is made, after a dialog stored something and on retry;
// switches and price edits change the held list directly.

#include "AppExport.h"
#include "models/Product.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class Button;
class ProductsBoard;
class QHBoxLayout;
class LoadError;
class LoadStack;
class ProductList;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SearchField;
class Spinner;

// The price field that opens over a row's price column: digits right-aligned, "원" after them, a
// small progress indicator at its end while the price is stored.
class APP_EXPORT PriceField final : public QWidget {
    Q_OBJECT
public:
    explicit PriceField(QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    void setSaving(bool saving);
    bool saving() const { return _saving; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QLineEdit *_edit = nullptr;
    QLabel *_unit = nullptr;
    Spinner *_spinner = nullptr;
    bool _saving = false;
};

// Draws the products board (boards/ProductsBoard.h) and forwards the owner's input to it; the
// product and sale dialogs open from here, and the catalogue is loaded again once one stored
// something.
class APP_EXPORT ProductsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget *parent = nullptr);
    ~ProductsScreen() override;

    ProductsBoard *board() const { return _board; }

    // The product dialog for `product` (none: a new one), then the catalogue again if it stored
    // something.
    QCoro::Task<> openProduct(std::optional<MartProduct> product = std::nullopt);
    // The sale dialog for `product`, then the catalogue again if the server took the change.
    QCoro::Task<> openSale(MartProduct product);

    // Parts.
    SearchField *search() const { return _searchC; }
    PriceField *priceField() const { return _editC; }
    ProductList *list() const { return _list; }
    LoadError *loadError() const;
    QLabel *emptyText() const { return _empty; }
    QLabel *countLabel() const { return _count; }
    QLabel *soldOutLabel() const { return _soldOut; }
    QLabel *saleLabel() const { return _onSale; }
    Button *addButton() const { return _add; }
    QWidget *current() const; // the spinner, the failure pane or the content

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *_toolBar();
    void _draw();
    void _startEdit(const MartProduct &product);
    void _fitBar();

    ProductsBoard *_board = nullptr;
    SearchField *_searchC = nullptr;
    PriceField *_editC = nullptr;
    LoadStack *_stack = nullptr;
    QWidget *_content = nullptr;
    QLabel *_count = nullptr;
    QLabel *_soldOut = nullptr;
    QLabel *_onSale = nullptr;
    QLabel *_hint = nullptr;
    QHBoxLayout *_barRow = nullptr;
    Button *_add = nullptr;
    QStackedWidget *_listOrEmpty = nullptr;
    ProductList *_list = nullptr;
    QLabel *_empty = nullptr;
    bool _watchingPresses = false; // a press outside the open price field stores it
    ulong _pressSeen = 0;
    const QEvent *_pressEvent = nullptr;
};
