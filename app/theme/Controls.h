#pragma once
// Styles of the shared controls (buttons, text fields, pills, badges, toasts, switches, tool tips,
// scroll bars, dividers): every size, colour and font a control paints with. A control holds a
// pointer to its style in the theme, which lives as long as the program; the states it shows are
// named fields here, never worked out in paint code.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>

namespace theme {

// A foreground on a ground: the colours of a tag, a pill or a state of a control.
struct Tone {
    QColor foreground;
    QColor background;
};

struct ButtonStyle {
    QColor background; // transparent for outlined and text buttons
    QColor foreground; // text and icon
    QColor border;     // transparent for none
    qreal borderWidth = 0;
    QColor disabledBackground;
    QColor disabledForeground;
    QColor hoverOverlay; // laid over the button while the pointer is on it
    QColor pressOverlay; // laid over it while it is pressed
    QColor focus;        // ring while the button has the keyboard focus
    int minHeight = 50;
    int radius = 12;
    int paddingH = 20;
    int iconSize = 20;
    int iconSpacing = 8;
    QFont font;
};

// The box of a text field: a rounded ground whose border turns brand green, and thicker, while the
// field holds the keyboard. Each kind of field adds what it shows inside.
struct FieldFrameStyle {
    QColor fill;
    QColor fillDisabled; // invalid: the fill, also while disabled
    QColor border;
    QColor focusBorder;
    qreal borderWidth = 1;
    qreal focusBorderWidth = 2;
    int radius = 12;
};

struct TextFieldStyle : FieldFrameStyle {
    QColor text;
    QColor label;
    QColor hint;
    QColor selection; // ground of selected text
    int paddingH = 16;
    int paddingV = 14;
    QFont textFont;
    QFont labelFont;    // label resting inside the field
    QFont floatingFont; // label sitting on the border while the field is focused or filled
    QFont hintFont;
};

// A search field: a rounded box with a search icon in front, the typed text, and a clear button at
// its end while there is text.
struct SearchFieldStyle : FieldFrameStyle {
    int width = 320;
    int height = 44;
    int paddingH = 12;
    int iconSize = 20;
    int iconGap = 8;
    QColor icon;
    QColor clearIcon;
    QFont font;
    QColor text;
    QColor hint;
};

// The number field of a row: right-aligned bold digits, then the unit, in a rounded box.
struct NumberFieldStyle : FieldFrameStyle {
    int width = 150;
    int height = 46;
    int paddingH = 14;
    int unitGap = 6;
    QFont font; // bold
    QColor text;
    QFont unitFont;
    QColor unit;
};

struct PillStyle {
    int height = 30;
    int paddingH = 12;
    int radius = 15;
    QFont font;
};

struct BadgeStyle {
    QColor background;
    QColor foreground;
    int height = 22;
    int minWidth = 22;
    int paddingH = 7;
    QFont font;
};

struct ToastStyle {
    QColor background;
    QColor foreground;
    int radius = 12;
    QMargins padding{20, 14, 20, 14};
    int bottomOffset = 40; // distance from the bottom of the window
    int maxWidth = 520;
    QFont font;
    int durationMs = 4000;
};

struct SwitchStyle {
    QSize size{52, 32};
    QColor trackOn;
    QColor trackOff;
    QColor outlineOff;
    QColor knobOn;
    QColor knobOff;
    QColor knobDisabled;
    QColor disabled;
    int animationMs = 150;
};

struct TooltipStyle {
    QColor background;
    QColor foreground;
    QFont font;
    int radius = 8;
    QMargins padding{10, 6, 10, 6};
    int wakeUpMs = 500;
};

struct ScrollBarStyle {
    int thickness = 8;
    int radius = 4;
    QColor thumb;
    QColor thumbHover;
    int minThumb = 36;
};

struct DividerStyle {
    QColor color;
    int thickness = 1;
    int space = 1;
};

struct MenuStyle {
    QColor background;
    QColor border;
    QColor text;
    QColor selected;
    QColor disabled;
};

// The colour of an order's status and its chip's ground (the colour at 10 %).
struct StatusLook {
    QColor color;
    QColor chipGround;
};

// The coloured label of an order's status; one look per status, in the order of the statuses.
struct StatusChipStyle {
    StatusLook looks[6]; // by OrderStatus
    QFont font;
    int radius = 8;
    int height = 28;
    int paddingH = 9;
};

// A small tinted label: text in a colour on the same colour at a low opacity.
struct TagStyle {
    QFont font;       // weight 800
    QFont strongFont; // weight 900
    QColor greyLive;  // the colour when none is given, on a live order's row
    QColor greyFinished;
    qreal groundAlphaLive = 0.10;
    qreal groundAlphaFinished = 0.07;
    int radius = 8;
    int height = 28;
    int paddingH = 9;
};

// A card: a white ground with a thin border and round corners around a column of lines (the order
// detail's blocks, the settings' groups of rows).
struct CardStyle {
    QColor ground;
    QColor border;
    int radius = 12;
    int padding = 16; // around the column
    int spacing = 8;  // between its lines
};

// A choice chip (filters, years, hours): one tone per state.
struct ChipStyle {
    Tone current;       // the chosen chip
    Tone currentAccent; // the chosen chip when it calls for attention (new orders waiting)
    Tone accent;        // a chip not chosen that calls for attention
    Tone plain;         // any other chip
    QColor hoverOverlay;
    QFont font;
    int height = 36;
    int radius = 18;
    int paddingH = 14;
    int spacing = 8; // between chips, across and down
};

// The pane shown where a screen could not load its data.
struct LoadErrorStyle {
    int topSpace = 96;
    int iconSize = 40;
    QColor icon;
    int iconGap = 14;
    QFont messageFont;
    QColor message;
    int messageWidth = 460; // longest line before the message wraps
    int buttonGap = 20;
    QSize buttonMin{140, 50};
};

// A picture from the network: its ground while it loads, the placeholder icon's colour.
struct NetImageStyle {
    QColor ground;
    QColor icon;
};

// The turning progress indicator.
struct SpinnerStyle {
    int size = 36;
    qreal width = 3.5;
    QColor color;
    QColor track;
    int periodMs = 1000;
};

// The modal dialog frame: a card over a dimmed window.
struct DialogStyle {
    QColor barrier; // over the window behind
    QColor card;
    int radius = 20;
    QMargins padding{28, 26, 28, 22};
    int width = 420;
    QFont titleFont;
    QColor title;
    QFont textFont;
    QColor text;
    int titleGap = 10; // between title and text
    int bodyGap = 18;  // before and after the body
    int buttonGap = 8; // between the buttons
};

} // namespace theme
