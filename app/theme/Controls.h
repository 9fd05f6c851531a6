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

struct TextFieldStyle {
    QColor fill;
    QColor fillDisabled;
    QColor text;
    QColor label;
    QColor hint;
    QColor border;
    QColor focusBorder;
    QColor selection; // ground of selected text
    qreal borderWidth = 1;
    qreal focusBorderWidth = 2;
    int paddingH = 16;
    int paddingV = 14;
    int radius = 12;
    QFont textFont;
    QFont labelFont;    // label resting inside the field
    QFont floatingFont; // label sitting on the border while the field is focused or filled
    QFont hintFont;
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

} // namespace theme
