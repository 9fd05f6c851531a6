#include "ProductDialogBoard.h"

#include "models/Money.h"
#include "services/RadaApi.h"

#include <QPointer>

ProductDialogBoard::ProductDialogBoard(std::optional<MartProduct> product, QObject *parent)
    : FormBoard(parent), _product(std::move(product)) {}

QString ProductDialogBoard::title() const {
    return isNew() ? QStringLiteral("상품 추가") : QStringLiteral("상품 고치기");
}

QString ProductDialogBoard::photoButtonText() const {
    return _photo ? QStringLiteral("다른 사진") : QStringLiteral("사진 고르기");
}

void ProductDialogBoard::pickPhoto(const QString &file) {
    _photo = file;
    Q_EMIT changed();
}

QCoro::Task<> ProductDialogBoard::save(QString name, QString size, QString price) {
    if (busy())
        co_return;
    name = name.trimmed();
    const std::optional<qint64> amount = money::typed(price);
    if (name.isEmpty()) {
        refuse(QStringLiteral("상품 이름을 적어 주세요."));
        co_return;
    }
    if (!amount || *amount <= 0) {
        refuse(QStringLiteral("값을 숫자로 적어 주세요."));
        co_return;
    }
    // The product as sent: its stock, approved photo and place kept.
    _sent = MartProduct{};
    _sent.id = _product ? _product->id : 0;
    _sent.name = name;
    _sent.size = size.trimmed();
    _sent.price = *amount;
    _sent.inStock = _product ? _product->inStock : true;
    _sent.photoUrl = _product ? _product->photoUrl : QString();
    _sent.sort = _product ? _product->sort : 0;
    // The request reads its values from the board (GCC 12 mishandles a coroutine given class-type
    // arguments in a lambda's return).
    co_await work([this] { return _store(); });
}

QCoro::Task<> ProductDialogBoard::_store() {
    QPointer self(this);
    const MartProduct sent = _sent;
    const std::optional<QString> photo = _photo;
    MartProduct answer;
    if (isNew()) {
        answer = co_await RadaApi::i().addProduct(sent);
        // Created: from here on the form edits that product (its title and "지우기" say so at the
        // next drawing), so that storing again after a failed upload does not add it a second time.
        if (self && answer.id != 0)
            _product = answer;
    } else {
        answer = co_await RadaApi::i().saveProduct(sent);
    }
    if (self) {
        _storedSomething = true;
        Q_EMIT stored();
    }
    if (photo)
        co_await RadaApi::i().uploadProductPhoto(answer.id != 0 ? answer.id : sent.id, *photo);
}

QCoro::Task<> ProductDialogBoard::remove() {
    if (!_product || busy())
        co_return;
    co_await work([id = _product->id] { return RadaApi::i().deleteProduct(id); });
}
