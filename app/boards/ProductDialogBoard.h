#pragma once
// What the product dialog does, without a widget: the product added or edited, the photo picked,
// the checks of the typed values and the requests that store them.
//
// - Checks, in order: a name (spaces do not count), then a price that reads as a positive amount
//   ("8,900원" is 8900). Nothing is sent while one fails.
// - Storing: a new product is added, an existing one saved (its stock, approved photo and place
//   kept); then the photo picked, if any, is uploaded for it.
// - An add that succeeded before its upload failed turns the form into the created product's (its
//   title and "지우기" say so), so that storing again does not add it a second time; the catalogue
//   changed all the same (`storedSomething`), and the products screen loads it however the dialog
//   is closed.
// - Deleting (asked first by the dialog) sends the delete of the product edited.
//
// The product dialog draws it (`changed`), closes on `done`, and forwards the typed values.

#include "CoreExport.h"
#include "boards/FormBoard.h"
#include "models/Product.h"

#include <optional>

class CORE_EXPORT ProductDialogBoard final : public FormBoard {
    Q_OBJECT
public:
    // `product`: the product edited; none for a new one.
    explicit ProductDialogBoard(std::optional<MartProduct> product, QObject *parent = nullptr);

    // The product is not created yet.
    bool isNew() const { return !_product; }
    // The product edited; after an add, the product created.
    const std::optional<MartProduct> &product() const { return _product; }
    // "상품 추가" for a new product, "상품 고치기" for an existing one.
    QString title() const;
    // The photo picked in this dialog, if any.
    const std::optional<QString> &photo() const { return _photo; }
    // The photo button: "사진 고르기", "다른 사진" once one was picked.
    QString photoButtonText() const;
    // Something was stored (an add, or a save before a failed upload): the catalogue changed.
    bool storedSomething() const { return _storedSomething; }

    // The photo file the owner picked.
    void pickPhoto(const QString &file);
    // Checks and stores the product as typed, then uploads the photo picked.
    QCoro::Task<> save(QString name, QString size, QString price);
    // Deletes the product edited.
    QCoro::Task<> remove();

Q_SIGNALS:
    // Something was stored: the catalogue changed.
    void stored();

private:
    // Adds or saves `_sent`, then uploads the photo picked, if any.
    QCoro::Task<> _store();

    std::optional<MartProduct> _product;
    std::optional<QString> _photo;
    MartProduct _sent; // the product as typed, being stored
    bool _storedSomething = false;
};
