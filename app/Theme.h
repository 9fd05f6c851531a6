#pragma once
// The app-wide theme: one palette, one font family, and one style struct per kind of control with
// every size, colour and font that control paints with. `Rada::theme()` builds a fresh value on
// every call; controls keep the style they were made with.

#include "AppExport.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>

class QApplication;

namespace theme {

// Fonts of the theme: the app's own "Pretendard", then the CJK font of the system for any glyph it
// lacks. Sizes are in logical pixels (fractions allowed), weights on the 100..900 scale.
APP_EXPORT QFont font(qreal px, int weight = 400, qreal letterSpacing = 0);
// The dots per inch with which the platform turns a font's points into logical pixels (96 on Linux
// and Windows, 72 on macOS), and a font's size in logical pixels.
APP_EXPORT qreal fontDpi();
APP_EXPORT qreal pixelsOf(const QFont &f);

struct ButtonStyle {
    QColor background;        // transparent for outlined and text buttons
    QColor foreground;        // text and icon
    QColor border;            // transparent for none
    qreal borderWidth = 0;
    QColor disabledBackground;
    QColor disabledForeground;
    QColor overlay;           // tint laid over the button while hovered (8 %) or pressed (12 %)
    QColor focus;             // ring while the button has the keyboard focus
    int minHeight = 50;
    int radius = 12;
    int paddingH = 20;
    int iconSize = 20;
    int iconSpacing = 8;
    QFont font;
};

struct TextFieldStyle {
    QColor fill;
    QColor text;
    QColor label;
    QColor hint;
    QColor border;
    QColor focusBorder;
    qreal borderWidth = 1;
    qreal focusBorderWidth = 2;
    int paddingH = 16;
    int paddingV = 14;
    int radius = 12;
    QFont textFont;
    QFont labelFont;     // label resting inside the field
    QFont floatingFont;  // label sitting on the border while the field is focused or filled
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
    QColor disabled;
    int animationMs = 150;
};

struct TooltipStyle {
    QColor background;
    QColor foreground;
    QFont font;
    int radius = 8;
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

// The frame around the four working screens.
struct ShellStyle {
    int railWidth = 190;
    int topBarHeight = 66;
    QMargins railPadding{12, 16, 12, 14};
    int railItemHeight = 48;
    int railItemSpacing = 4;
    int railItemRadius = 12;
    int railIconSize = 22;
    int railMarkWidth = 4;   // the short green bar at the left edge of the selected entry
    int railMarkHeight = 22;
    int railItemIndent = 18; // from the entry's left edge to its icon
    int railLabelGap = 12;   // between icon and label
    int badgeInset = 12;     // from the badge to the entry's right edge
    QFont railFont;
    QFont railFontOn;
    QColor railText;         // entries not selected
    QColor railTextOn;       // the selected entry
    QColor railTint;         // ground of the selected entry
    QColor railHover;
    QFont soundTileFont;
    QFont soundTileNoteFont;
    int soundTileRadius = 12;
    QMargins soundTilePadding{12, 12, 12, 12};
    int soundTileIconSize = 20;
    int soundTileIconGap = 10;
    int railFooterGap = 12;  // between the sound tile and the divider under it
    int railDividerGap = 10; // between that divider and the key hint
    int hintIndent = 4;
    int hintIconSize = 20;
    int hintIconGap = 10;
    int versionGap = 8;      // between the key hint and the version text
    QFont hintFont;
    QFont versionFont;
    QColor quiet;            // key hint and version text

    QMargins topBarPadding{22, 0, 16, 0}; // also the update bar's
    int topBarSpacing = 12;
    int topBarIconSize = 26;
    int pillGap = 2;       // extra room between the mart's name and the pill
    int statPadding = 6;   // on each side of a tally
    int statGap = 8;       // between a tally's label and its figure
    int clockGap = 6;      // extra room after the clock
    QFont martFont;
    QFont statLabelFont;
    QFont statValueFont;
    QFont clockFont;
    int separatorHeight = 26;
    QFont soundButtonFont;
    int iconButtonSize = 40;
    int iconButtonIconSize = 22;
    int soundButtonPaddingH = 14;

    int updateBarHeight = 54;
    int updateIconSize = 22;
    QFont updateFont;
};

struct LoginStyle {
    int columnWidth = 380;
    QMargins pagePadding{24, 32, 24, 32};
    int iconSize = 56;
    int iconGap = 18;   // under the icon
    int titleGap = 8;   // under the title
    int lineGap = 36;   // under the line, before the fields
    int fieldGap = 8;   // between the two fields
    int errorGap = 14;  // above the error text
    int buttonGap = 20; // above the button
    int noteGap = 22;   // above the note
    QFont titleFont;
    QFont lineFont;
    QFont noteFont;
    QFont errorFont;
    int fieldPaddingV = 17;
    qreal fieldFocusBorderWidth = 1.6;
    QFont fieldTextFont;
};

} // namespace theme

struct APP_EXPORT Theme {
    // Palette. The brand green is the seed of the colour scheme and the main accent colour.
    QColor brand;          // 0xFF0B8F55
    QColor onBrand;        // text on the brand colour
    QColor brandTint;      // light green ground
    QColor brandTintHover; // light green ground under the pointer
    QColor surface;        // white
    QColor background;     // 0xFFF4F4F6, the screens' ground
    QColor error;          // 0xFFE03131
    QColor errorTint;      // light red ground
    QColor text;           // 0xFF191A1E, main text
    QColor textSecondary;  // 0xFF55555F
    QColor hint;           // 0xFF6E6E79
    QColor border;         // 0xFFE3E3E8, borders and dividers
    QColor textButton;     // 0xFF0A864F
    QColor focus;          // brand green at 12 %

    QStringList fontFamilies;
    QFont baseFont;

    theme::ButtonStyle filledButton;
    theme::ButtonStyle filledButtonSmall; // in bars
    theme::ButtonStyle outlinedButton;
    theme::ButtonStyle textButtonStyle;
    theme::TextFieldStyle textField;
    theme::PillStyle pill;
    theme::BadgeStyle badge;
    theme::ToastStyle toast;
    theme::SwitchStyle switchStyle;
    theme::TooltipStyle tooltip;
    theme::ScrollBarStyle scrollBar;
    theme::DividerStyle divider;
    theme::ShellStyle shell;
    theme::LoginStyle login;

    // The style sheet that carries this theme to Qt's own controls (line edits, scroll bars,
    // tool tips, menus) for screens that use them directly.
    QString styleSheet() const;
};

class APP_EXPORT Rada {
public:
    static Theme theme();
    // Applies `t` app-wide: style, palette, font and the generated style sheet.
    static void apply(const Theme &t);
};
