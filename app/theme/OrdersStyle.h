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

// The order detail pane: its cards, the picking lines, the money and the timeline.
struct OrderDetailStyle {
    QMargins padding{20, 18, 20, 18};
    int blockGap = 16;
    CardStyle card;  // radius 12, padding 16, lines `lineGap` apart
    int lineGap = 8; // between the lines of a card

    QFont numberFont;
    QFont headTimeFont;
    QColor headTime;

    QFont whoFont;
    QFont placeFont;
    QColor place;
    int placeIconSize = 18;
    QColor memoGround;
    QFont memoFont;
    QColor memo;
    ButtonStyle callButton;  // outlined green, with a phone icon
    ButtonStyle printButton; // the head's "인쇄": outlined, small, with a printer icon

    QFont itemsTitleFont;
    QFont hintFont;
    QColor hint;
    Tone allPicked; // "다 담았어요"
    Tone somePicked;
    PillStyle badge; // the count badge and the quantity pill
    int checkSize = 24;
    QColor check; // the tick's box while ticked
    QColor checkBorder;
    QSize thumb{88, 88};
    int thumbRadius = 10;
    QFont nameFont;    // 20 px
    QColor name;       // not picked
    QColor namePicked; // struck through
    QFont sizeFont;
    QColor size;
    Tone qty; // white on near-black
    QFont amountFont;
    int amountWidth = 96;
    int lineSpacing = 12;
    QColor extrasGround; // blue at 7 %
    QColor extras;
    QFont extrasFont;

    QFont moneyLabelFont;
    QColor moneyLabel;
    QFont moneyFont;
    QFont totalLabelFont;
    QFont payNoteFont;
    QFont totalFont;

    QFont timelineTitleFont;
    QFont stepFont;
    QColor stepReached;
    QColor stepWaiting;
    QColor stepCircle; // the empty circle of a step not reached
    QFont stepTimeFont;
    QFont tookFont;
    int stepLabelWidth = 96;
    int stepGap = 10;
    int stepIconSize = 20;
    QColor canceled;

    QFont emptyFont;
    QColor empty;

    // The action bar under the pane.
    int barHeight = 60;
    QMargins barPadding{20, 5, 20, 5};
    int barSpacing = 10;
    QColor barGround;
    ButtonStyle cancelButton; // outlined, red text, 128 wide
    int cancelWidth = 128;
    ButtonStyle mainButton[3]; // filled in the status colour: new, accepted, delivering
    ButtonStyle endedButton;   // the disabled button of a finished order
    QFont cancelNoteFont;
    QColor cancelNote; // red

    // The maps of the destination and the courier.
    int smallMapHeight = 200;
    int bigMapHeight = 560;
    int mapRadius = 8;
    QColor mapGround;
    QColor mapLabelGround; // black at 72 %
    QColor mapLabelText;
    QFont mapLabelFont;
    int mapLabelRaise = 30;
    int zoomSize = 32;
    QColor zoomGround;         // black at 62 %
    QColor zoomGroundDisabled; // black at 28 %
    QColor zoomIcon;
    QColor zoomIconDisabled;
    QColor routeGround; // black at 62 %
    QColor routeText;
    QColor routeDistance; // a lighter white
    QFont routeFont;
    int mapInset = 8;        // overlays from the area's edges
    SpinnerStyle mapSpinner; // 22 px
    QColor courier;          // the marker's pill and dot
    QFont courierFont;
    int courierDot = 16;
    int courierRing = 3;
    QFont courierLineFont;
    QColor courierDone;  // green
    QColor courierOnWay; // blue
    QFont bigMapTitleFont;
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
    OrderDetailStyle detail;
};

} // namespace theme
