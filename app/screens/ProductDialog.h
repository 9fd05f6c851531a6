#pragma once
// The dialog in which the owner adds a product, or edits, re-photographs or deletes one: a photo
// preview with its button and two help lines, the fields "상품 이름", "중량·개수" and "값", an error
// line, and "지우기" (existing products), "닫기" and "저장". It answers true once it stored or deleted
// something; the products screen then loads the catalogue again.

#include "AppExport.h"
#include "models/Product.h"
#include "screens/DialogForm.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class Button;
class NetImage;
class TextField;

class APP_EXPORT ProductDialog final : public DialogForm {
    Q_OBJECT
public:
    // Opens the dialog over the window of `over` for `product` (none: a new product) and waits
    // until it closes: true when it stored or deleted something.
    static QCoro::Task<bool> run(QWidget *over, std::optional<MartProduct> product);
    // The product dialog open over `window`, if any.
    static ProductDialog *shownOver(QWidget *window);

    explicit ProductDialog(std::optional<MartProduct> product, QWidget *parent = nullptr);

    // The product is not created yet ("상품 추가"; an add whose photo upload failed turns the dialog
    // into the created product's).
    bool isNew() const { return _isNew; }

    // Parts.
    TextField *nameField() const { return _name; }
    TextField *sizeField() const { return _size; }
    TextField *priceField() const { return _priceC; }
    NetImage *preview() const { return _preview; }
    Button *photoButton() const { return _photo; }
    Button *deleteButton() const;
    Button *closeButton() const;
    Button *saveButton() const;

    // The answer of a dialog that stored or deleted something.
    static constexpr int stored = 100;

private:
    // "상품 추가" for a new product, "상품 고치기" for an existing one.
    static QString _title(bool isNew);
    void _photoPicker(QWidget *area);
    void _pick();
    QCoro::Task<> _save();
    // Adds or stores the product as typed, then uploads the photo picked, if any.
    QCoro::Task<> _store();
    QCoro::Task<> _delete();
    void redraw() override;

    bool _isNew;
    std::optional<MartProduct> _product; // the product edited; after an add, the product created
    std::optional<QString> _file;        // the photo picked in this dialog
    // Something was stored (an add or a save before a failed photo upload): the catalogue changed.
    std::shared_ptr<bool> _storedSomething = std::make_shared<bool>(false);

    TextField *_name = nullptr;
    TextField *_size = nullptr;
    TextField *_priceC = nullptr;
    NetImage *_preview = nullptr;
    Button *_photo = nullptr;
};
