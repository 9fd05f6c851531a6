#pragma once
// The products pane of the shell: the whole catalogue as one scrolling list under a bar with the
// search field, the catalogue's counts and "상품 추가". Per row the owner switches a product between
// "판매" and "품절", changes its price in place, opens the sale dialog and opens the product dialog.
// The catalogue is loaded when the screen is made, after a dialog stored something and on retry;
// switches and price edits change the held list directly.

#include "AppExport.h"
#include "models/Product.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <exception>
#include <optional>

class Button;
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

class APP_EXPORT ProductsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget *parent = nullptr);
    ~ProductsScreen() override;

    // Operations (public for tests).
    QCoro::Task<> _load();
    QList<MartProduct> _shown() const;
    void _startEdit(const MartProduct &product);
    // Both change the list at once (the switch) or wait with the field (the price), and send their
    // request after the product's earlier ones.
    void _saveEdit(MartProduct product);
    void _toggle(MartProduct product);
    QCoro::Task<> _open(std::optional<MartProduct> product = std::nullopt);
    QCoro::Task<> _sale(MartProduct product);
    void _redraw();
    // The digits of `text` (every other character dropped) as a whole number; none when there are
    // no digits or too many for a 64-bit number.
    static std::optional<qint64> _digits(const QString &text);
    // The text of the bar's counts: "상품 {n}개", "품절 {n}" and "타임세일 {n}" (empty when 0).
    QString _countText() const;
    QString _soldOutText() const;
    QString _saleText() const;
    QString _emptyText() const;

    // State (readable by tests).
    QList<MartProduct> _products;
    bool _loading = true;
    std::exception_ptr _error;
    LoadOrder _loads; // overlapping loads: an answer older than a catalogue shown is dropped
    std::optional<qint64> _editId;
    bool _savingPrice = false;   // the price open for editing is being stored
    QSet<qint64> _pricesStoring; // products whose new price is waiting or on its way

    // Parts (for tests).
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
    // A request about one product: a new price, or its stock as the list holds it (with the stock
    // drawn before the flip, to put back on failure). Requests about one product go out one after
    // another, each built from the product as the list holds it when it is sent, so that a price
    // stored while a switch is on its way never sends the flip that a failure then puts back.
    struct _Request {
        std::optional<qint64> price;
        bool drawnStock = false;
    };
    void _send(qint64 id, _Request request);
    QCoro::Task<> _sendInTurn(qint64 id);
    void _priceStored(qint64 id, qint64 price, std::exception_ptr failure);
    void _stockStored(qint64 id, bool drawnStock, std::exception_ptr failure);
    QHash<qint64, QList<_Request>> _waiting; // per product, in the order they were made
    QSet<qint64> _sending;                   // products whose requests are being sent

    QWidget *_bar();
    void _closeEdit();
    void _showCatalogue(QList<MartProduct> products);
    void _fitBar();
    MartProduct *_find(qint64 id);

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
    ulong _pressSeen = 0;
    const QEvent *_pressEvent = nullptr;
};
