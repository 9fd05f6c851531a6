#include "ProductsBoard.h"

#include "models/Money.h"
#include "services/Failure.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"

#include <QPointer>

#include <algorithm>

ProductsBoard::ProductsBoard(QObject *parent) : QObject(parent) {}

// ---------------------------------------------------------------- loading

QCoro::Task<> ProductsBoard::load() {
    QPointer self(this);
    QCoro::Task<QList<MartProduct>> request = RadaApi::i().products();
    // A first load that finds no network shows the stored catalogue, like a fresh one, with no notice.
    const StoredCopy<QList<MartProduct>> stored = [this]() -> std::optional<QPair<QDateTime, QList<MartProduct>>> {
        if (!_products.isEmpty())
            return std::nullopt;
        auto copy = RadaApi::i().cachedProducts();
        if (copy && copy->second.isEmpty())
            return std::nullopt;
        return copy;
    };
    // An answer older than a catalogue already shown is dropped (it would put back what a dialog
    // changed since).
    Loaded<QList<MartProduct>> loaded = co_await _loads.take(this, std::move(request), stored);
    if (!self)
        co_return;
    switch (loaded.end) {
    case Loaded<QList<MartProduct>>::End::dropped:
        co_return;
    case Loaded<QList<MartProduct>>::End::answered:
    case Loaded<QList<MartProduct>>::End::stored:
        setProducts(std::move(*loaded.value));
        co_return;
    case Loaded<QList<MartProduct>>::End::failed:
        _error = loaded.failure;
        _loading = false;
        Q_EMIT changed();
        co_return;
    }
}

void ProductsBoard::setProducts(QList<MartProduct> products) {
    _products = std::move(products);
    _error = nullptr;
    _loading = false;
    // A price open for a product that is no longer in the catalogue closes with it.
    if (_editId && !_find(*_editId))
        _editId.reset();
    Q_EMIT changed();
}

// ---------------------------------------------------------------- what is shown

MartProduct *ProductsBoard::_find(qint64 id) {
    for (MartProduct &p : _products)
        if (p.id == id)
            return &p;
    return nullptr;
}

void ProductsBoard::setQuery(const QString &query) {
    if (query == _query)
        return;
    _query = query;
    Q_EMIT changed();
}

QList<MartProduct> ProductsBoard::shown() const {
    QString query = _query.trimmed();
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

QString ProductsBoard::countText() const { return QStringLiteral("상품 %1개").arg(_products.size()); }

QString ProductsBoard::soldOutText() const {
    const auto n = std::count_if(_products.cbegin(), _products.cend(), [](const MartProduct &p) { return !p.inStock; });
    return n > 0 ? QStringLiteral("품절 %1").arg(n) : QString();
}

QString ProductsBoard::saleText() const {
    const auto n = std::count_if(_products.cbegin(), _products.cend(), [](const MartProduct &p) { return p.onSale; });
    return n > 0 ? QStringLiteral("타임세일 %1").arg(n) : QString();
}

QString ProductsBoard::emptyText() const {
    return _query.isEmpty() ? QStringLiteral("아직 등록한 상품이 없어요.")
                            : QStringLiteral("'%1' 로 찾은 상품이 없어요.").arg(_query);
}

// ---------------------------------------------------------------- price in place

void ProductsBoard::startEdit(qint64 id) {
    if (!_find(id))
        return;
    _editId = id;
    Q_EMIT changed();
}

void ProductsBoard::closeEdit() {
    if (!_editId)
        return;
    _editId.reset();
    Q_EMIT changed();
}

void ProductsBoard::savePrice(const QString &typed) {
    const MartProduct *product = _editId ? _find(*_editId) : nullptr;
    if (!product || savingPrice())
        return;
    const qint64 price = money::typed(typed).value_or(0);
    if (price <= 0) {
        Q_EMIT failed(QStringLiteral("값을 숫자로 적어 주세요.")); // the field stays open
        return;
    }
    if (price == product->price) {
        closeEdit();
        return;
    }
    const qint64 id = product->id;
    const bool inStock = product->inStock;
    _pricesStoring.insert(id);
    Q_EMIT changed(); // the field waits until the price is stored
    _send(id, Request{price, inStock});
}

// ---------------------------------------------------------------- stock switch

void ProductsBoard::toggle(qint64 id) {
    MartProduct *p = _find(id);
    if (!p)
        return;
    const bool drawn = p->inStock;
    *p = p->copyWith(!drawn); // at once, before the server answers
    Q_EMIT changed();
    _send(id, Request{std::nullopt, drawn});
}

// ---------------------------------------------------------------- requests, one product at a time

void ProductsBoard::_send(qint64 id, Request request) {
    _waiting[id] << request;
    if (!_sending.contains(id))
        detach(_sendInTurn(id), "storing a product");
}

QCoro::Task<> ProductsBoard::_sendInTurn(qint64 id) {
    QPointer self(this);
    _sending.insert(id);
    while (!_waiting.value(id).isEmpty()) {
        const Request request = _waiting[id].takeFirst();
        const MartProduct *held = _find(id);
        if (!held) {
            // A reload took the product away (deleted meanwhile): there is nothing to store.
            if (request.price)
                _pricesStoring.remove(id);
            Q_EMIT changed();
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
        if (!self)
            co_return;
        if (request.price)
            _priceStored(id, *request.price, failure);
        else
            _stockStored(id, request.drawnStock, failure);
    }
    _waiting.remove(id);
    _sending.remove(id);
}

void ProductsBoard::_priceStored(qint64 id, qint64 price, std::exception_ptr failure) {
    _pricesStoring.remove(id);
    if (failure) {
        Q_EMIT changed(); // an open field keeps the typed text
        Q_EMIT failed(failureText(failure));
        Q_EMIT priceNotStored(id);
        return;
    }
    if (MartProduct *p = _find(id))
        *p = p->copyWith(std::nullopt, price); // every other value kept, the price paid now included
    if (_editId == id)                         // unless the owner opened another row's price meanwhile
        _editId.reset();
    Q_EMIT changed();
}

void ProductsBoard::_stockStored(qint64 id, bool drawnStock, std::exception_ptr failure) {
    if (!failure)
        return;
    if (MartProduct *p = _find(id))
        *p = p->copyWith(drawnStock); // the switch goes back
    Q_EMIT changed();
    Q_EMIT failed(failureText(failure));
}
