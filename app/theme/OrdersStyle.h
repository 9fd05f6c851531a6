#pragma once
// Styles of the orders screen: the list pane with its filter chips and its two bars (cannot watch,
// stored copy), and the order rows in their live and finished looks.

#include "theme/Controls.h"

#include <QMarginsF>

namespace theme {

// One of the two looks of an order row.
struct OrderRowLook {
    QColor background;
    QColor backgroundSelected;
    int gapAfterStatus = 8; // between the status line and the items line
    int gapAfterItems = 5;  // between the items line and the quantity line
    QFont itemsFont;
    QColor items;
    QFont totalFont;
    QColor total;
};

// A border of a row card.
struct Edge {
    QColor color;
    qreal width = 1;
};

struct OrderRowStyle {
    OrderRowLook live;
    OrderRowLook finished;
    QColor finishedStrip; // the left strip of a finished row (a live row's is the status colour)
    int stripWidth = 4;
    Edge selected; // wins over every other border
    Edge newOrder; // orange at 50 %
    Edge finishedEdge;
    Edge plain;
    int radius = 12;
    int gapBelow = 6;
    QMarginsF padding{18, 13, 16, 13}; // inside the card, from the strip's outer edge on the left
    int pickupGap = 4;                 // between the chip and "직접 수령"
    int extrasGap = 4;                 // between the quantity and the extras
    QFont timeFont;                    // weight 700
    QColor time;
    QFont timeNewFont; // a new order's time, weight 900
    QColor timeNew;
    QColor extras; // blue
    QColor hoverOverlay;
    QColor pressOverlay;
};

struct OrdersStyle {
    int listWidth = 380;
    QMargins listPadding{12, 10, 12, 10}; // around the rows
    QMargins filterPadding{12, 12, 12, 12};
    ChipStyle filterChip;

    // The red bar while new orders cannot be watched.
    QColor cantWatchGround;
    QColor cantWatchText;
    QFont cantWatchTitleFont;
    QFont cantWatchLineFont;
    ButtonStyle cantWatchButton; // outlined, in white
    // The light orange bar while the list is the stored copy.
    QColor offlineGround;
    QColor offlineText;
    QFont offlineFont;
    ButtonStyle offlineButton; // a small text button
    QMargins barPadding{14, 10, 10, 10};
    int barIconSize = 22;
    int barIconGap = 10;

    QFont emptyFont;
    QColor empty;
    QFont placeholderFont;
    QColor placeholder;
    QFont detailNumberFont;

    OrderRowStyle row;
};

} // namespace theme
