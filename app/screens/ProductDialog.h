#pragma once
// The dialog in which the owner adds a product, or edits, re-photographs or deletes one: a photo
// preview with its button and two help lines, the fields "상품 이름", "중량·개수" and "값", an error
// line, and "지우기" (existing products), "닫기" and "저장". It answers true once it stored or deleted
// something; the products screen then loads the catalogue again. It draws its board
// (`ProductDialogBoard`: the checks, the add or save, the photo's upload, the delete) and forwards
// the typed values; the photo is picked and the delete asked here.

#include "AppExport.h"
#include "models/Product.h"
#include "screens/DialogForm.h"

#include <QCoroTask>

#include <optional>

class Button;
class ProductDialogBoard;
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

    ProductDialogBoard *board() const { return _board; }
    // The product is not created yet ("상품 추가"; an add whose photo upload failed turns the dialog
    // into the created product's).
    bool isNew() const;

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
    ProductDialog(ProductDialogBoard *board, QWidget *parent);
    void _photoPicker(QWidget *area);
    void _pick();
    void _save();
    // Asks first, then deletes.
    QCoro::Task<> _delete();
    void redraw() override;

    ProductDialogBoard *const _board;
    TextField *_name = nullptr;
    TextField *_size = nullptr;
    TextField *_priceC = nullptr;
    NetImage *_preview = nullptr;
    Button *_photo = nullptr;
};
