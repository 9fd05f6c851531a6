#pragma once
// Styles of the products screen: its bar, the product rows with their price column, stock switch and
// buttons, the in-place price field, and the product and sale dialogs.

#include "theme/Controls.h"
#include "theme/OrdersStyle.h"

#include <QMarginsF>

namespace theme {

struct ProductRowStyle {
    QColor ground;
    QColor groundSoldOut;
    Edge border;
    Edge editing; // the row whose price is open for editing
    int radius = 12;
    int gapBelow = 8;
    QMarginsF padding{14, 12, 16, 12};
    int thumb = 48;
    int thumbRadius = 10;
    QColor thumbGround;
    QColor thumbIcon;
    int thumbIconSize = 24;
    int thumbGap = 14;
    QFont nameFont;
    QColor name;
    QColor nameSoldOut;
    QFont sizeFont;
    QColor size;
    int nameGap = 2;   // between the name and the size
    QColor tagWaiting; // "사진 확인 중"
    QColor tagSale;    // "타임세일"
    int tagGap = 6;
    int priceWidth = 150;
    QFont priceFont;
    QColor price;
    QColor priceSoldOut;
    QFont regularFont; // the struck-through regular price during a sale
    QColor regular;
    QColor salePrice;
    int columnGap = 16; // between the price, the switch, the buttons
    SwitchStyle stockSwitch;
    QFont stockFont;
    QColor inStock;
    QColor soldOut;
    int stockLabelWidth = 36;
    int stockGap = 8; // between the switch and its label
    ButtonStyle saleButton;
    ButtonStyle saleOnButton;
    ButtonStyle editButton;
    int buttonGap = 8;
    QColor priceHover; // the price column under the pointer: a click opens the price field
    QColor pricePress;
};

// The price field that opens in a row.
struct PriceFieldStyle {
    QColor fill;
    QColor fillDisabled;
    QColor border;
    qreal borderWidth = 2;
    int radius = 10;
    int height = 40;
    int paddingH = 10;
    QFont font;
    QColor text;
    QFont unitFont;
    QColor unit;
    SpinnerStyle spinner; // small, at the field's end while the price is stored
};

struct ProductsStyle {
    QMargins barPadding{20, 14, 20, 14};
    int barGap = 14;
    int searchMinWidth = 200; // the field is 320 wide where the bar has room
    QFont countFont;
    QColor count;
    QColor soldOut;
    QColor sale;
    QFont hintFont;
    QColor hint;
    ButtonStyle addButton;
    QMargins listPadding{20, 14, 20, 6};
    QFont emptyFont;
    QColor empty;
    ProductRowStyle row;
    PriceFieldStyle priceField;

    // The dialogs.
    int productDialogWidth = 460;
    int saleDialogWidth = 420;
    int preview = 88;
    int previewRadius = 14;
    int previewGap = 16;
    QFont helpFont;
    QColor help;
    QFont errorFont;
    QColor error;
    int fieldGap = 14;
    QFont saleLineFont;
    QColor saleLine;
    QFont choiceLabelFont;
    QColor choiceLabel;
    ChipStyle hourChip;
};

} // namespace theme
