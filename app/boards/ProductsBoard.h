#pragma once
// What the products screen shows and does, without a widget: the mart's catalogue, the search over
// it, the bar's counts, the price open for editing in place, the stock switches and the requests
// that store them.
//
// - Loads overlap (the first load, the reload after a dialog stored something, the retry): each
//   takes a number, and once a catalogue is shown the answers of older loads are dropped; a failure
//   makes nothing stale. A first load that finds no network shows the stored catalogue, if any.
// - A switch flips the product in the list at once; a failed request puts it back. A price waits
//   in its field until the server stored it; a failure leaves the typed text in the open field.
// - Requests about one product go out one after another, each built from the product as the list
//   holds it when it is sent: a price stored while a switch is on its way never sends the flip
//   that the switch's failure then puts back.
//
// The products screen draws it (`changed`), tells the owner what failed (`failed`), and forwards
// the owner's input; the text typed in the price field is the screen's until it is stored.

#include "CoreExport.h"
#include "models/Product.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <exception>
#include <optional>

class CORE_EXPORT ProductsBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool savingPrice READ savingPrice NOTIFY changed)
public:
    explicit ProductsBoard(QObject *parent = nullptr);

    // The whole catalogue as last shown, with the switches and prices changed since.
    const QList<MartProduct> &products() const { return _products; }
    // The products the search lets through: the query, spaces dropped and in any case, within a
    // product's name followed by its size (spaces dropped); everything for an empty query.
    QList<MartProduct> shown() const;
    // The search text as typed.
    QString query() const { return _query; }
    void setQuery(const QString &query);

    // The first load has not ended yet.
    bool loading() const { return _loading; }
    // The failure of the last load, while it is to be shown.
    std::exception_ptr error() const { return _error; }

    // The bar: "상품 {n}개", "품절 {n}" and "타임세일 {n}" (each empty when 0), over the whole catalogue.
    QString countText() const;
    QString soldOutText() const;
    QString saleText() const;
    // What the list says when it shows nothing: no product at all, or none found for the query.
    QString emptyText() const;

    // The product whose price is open for editing.
    std::optional<qint64> editId() const { return _editId; }
    // The price open for editing is being stored: its field waits.
    bool savingPrice() const { return _editId && _pricesStoring.contains(*_editId); }

    QCoro::Task<> load();
    // A catalogue in hand, shown as a load's success is.
    void setProducts(QList<MartProduct> products);

    // Opens the price of product `id` for editing (a price open elsewhere closes without storing).
    void startEdit(qint64 id);
    void closeEdit();
    // Stores the price typed for the product open for editing: refused (the field stays open) when it
    // is not a price; the field closes at once when the price did not change, else when it is stored.
    void savePrice(const QString &typed);
    // Flips the product's stock at once and stores it.
    void toggle(qint64 id);

Q_SIGNALS:
    // Something shown changed: the screen draws the board again.
    void changed();
    // What to tell the owner: a price that is not one, a request that failed.
    void failed(const QString &text);
    // The price of product `id` was not stored: its field, if still open, takes the keyboard again.
    void priceNotStored(qint64 id);

private:
    // A request about one product: a new price, or its stock as the list holds it (with the stock
    // drawn before the flip, to put back on failure).
    struct Request {
        std::optional<qint64> price;
        bool drawnStock = false;
    };
    void _send(qint64 id, Request request);
    QCoro::Task<> _sendInTurn(qint64 id);
    void _priceStored(qint64 id, qint64 price, std::exception_ptr failure);
    void _stockStored(qint64 id, bool drawnStock, std::exception_ptr failure);
    MartProduct *_find(qint64 id);

    QList<MartProduct> _products;
    QString _query;
    bool _loading = true;
    std::exception_ptr _error;
    LoadOrder _loads;
    std::optional<qint64> _editId;
    QSet<qint64> _pricesStoring;            // products whose new price is waiting or on its way
    QHash<qint64, QList<Request>> _waiting; // per product, in the order they were made
    QSet<qint64> _sending;                  // products whose requests are being sent
};
