#pragma once
// The app's theme: one palette, one font family, and one named style per control and per area
// (shared controls in Controls.h, the shell in ShellStyle.h, the sign-in screen in LoginStyle.h; each
// new area adds its header here). The theme is built once, on first use after the application
// exists, and lives as long as the program: controls hold pointers to their styles in it.
//
// Two files define what is declared here: ThemeValues.cpp the values (the fonts, the Theme with every
// style filled in, the style sheets made from it), ThemeApply.cpp the handing of them to Qt (the
// application's style, palette and font, line edits and scroll bars), which alone touches widgets.

#include "AppExport.h"
#include "theme/Colors.h"
#include "theme/Controls.h"
#include "theme/LoginStyle.h"
#include "theme/OrdersStyle.h"
#include "theme/ProductsStyle.h"
#include "theme/SettingsStyle.h"
#include "theme/ShellStyle.h"
#include "theme/StatsStyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QAbstractScrollArea;
class QLineEdit;

namespace theme {

// Fonts of the theme, in the family "Pretendard" alone when its files could be registered (Qt looks
// for a system face only for a glyph it lacks, when a text needs one); without them, in the system's
// "Noto Sans CJK KR", then "Noto Sans KR", then any sans-serif face. Sizes are in logical pixels
// (fractions allowed), weights on the 100..900 scale.
APP_EXPORT QFont font(qreal px, int weight = 400, qreal letterSpacing = 0);
// The dots per inch with which the platform turns a font's points into logical pixels (96 on Linux
// and Windows, 72 on macOS), and a font's size in logical pixels.
APP_EXPORT qreal fontDpi();
APP_EXPORT qreal pixelsOf(const QFont &f);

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
    QColor link;           // 0xFF0A864F, text buttons and links
    QColor focus;          // brand green at 12 %
    QColor focusRing;      // the ring around a painted part that holds the keyboard: brand green

    QStringList fontFamilies;
    QFont baseFont;

    // Shared controls.
    theme::ButtonStyle filledButton;
    theme::ButtonStyle filledButtonSmall; // in bars
    theme::ButtonStyle outlinedButton;
    theme::ButtonStyle textButton;
    theme::ButtonStyle textButtonSmall;  // beside a small filled button
    theme::ButtonStyle dangerButton;     // filled red: a step that cannot be undone
    theme::ButtonStyle dangerTextButton; // red text: the answer that cancels something
    theme::TextFieldStyle textField;
    theme::SearchFieldStyle searchField;
    theme::PillStyle pill;
    theme::BadgeStyle badge;
    theme::ToastStyle toast;
    theme::SwitchStyle switchStyle;
    theme::TooltipStyle tooltip;
    theme::ScrollBarStyle scrollBar;
    theme::DividerStyle divider;
    theme::MenuStyle menu;
    theme::StatusChipStyle statusChip;
    theme::TagStyle tag;
    theme::ChipStyle chip;
    theme::LoadErrorStyle loadError;
    theme::SpinnerStyle spinner;
    theme::NetImageStyle netImage;
    theme::DialogStyle dialog;

    // Areas.
    theme::ShellStyle shell;
    theme::LoginStyle login;
    theme::OrdersStyle orders;
    theme::ProductsStyle products;
    theme::StatsStyle stats;
    theme::SettingsStyle settings;

    // Style sheets for the few Qt controls that are not painted by the app: the scroll bars of a
    // scroll area, and the context menu of a text field's line edit. They are set on those widgets
    // only, when they are first needed; painted controls never go through style-sheet machinery.
    QString scrollBarSheet() const;
    QString menuSheet() const;
};

namespace theme {

// The theme, built once (ThemeValues.cpp).
APP_EXPORT const Theme &current();

// Handing the theme to Qt (ThemeApply.cpp).
// Applies the theme app-wide, once: style (tool tips, focus, password bullets), palette, font.
APP_EXPORT void apply();
// Scroll bars of `area` in the theme's look.
APP_EXPORT void styleScrollBars(QAbstractScrollArea *area);
// A line edit inside a box that the field paints: it draws its text alone (no frame, no
// background), selects in the theme's colours and opens its context menu in the theme's look.
APP_EXPORT void styleLineEdit(QLineEdit *edit);

} // namespace theme
