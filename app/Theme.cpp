/*
 * Builds the app's theme as a plain value and carries it to Qt's own controls. Rada::theme() fills
 * in the palette first and derives the style of each kind of control from it, with fonts made by
 * theme::font(). Theme::styleSheet() turns part of that value into style sheet text. Rada::apply()
 * registers the fonts, then sets the proxy style, palette, default font and sheet on the
 * QApplication, in that order; the sheet's text, kept as a property of the application, tells it
 * when nothing has to be done.
 */
#include "Theme.h"

#include "Fonts.h"

#include <QApplication>
#include <QScreen>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

#include <cmath>

namespace {

// Qt tries these in order for each glyph. The list is built during static initialisation, which
// works because the inline strings of Fonts.h are defined earlier in this translation unit.
const QStringList families{fonts::pretendard, fonts::fallback, QStringLiteral("Noto Sans KR"),
                           QStringLiteral("sans-serif")};

// Takes its colour by value, so deriving a tint leaves the palette entry it came from unchanged.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

QString rgba(const QColor &c) {
    // Alpha is written as 0 to 255, like the other channels: the selection tint with alpha 0.25
    // comes out as 64.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Qt's style sheets take whole pixels only.
QString px(qreal v) { return QString::number(qRound(v)) + QStringLiteral("px"); }

// The hints that a style sheet cannot carry: tool tip delay, password bullet, no focus frames.
class RadaStyle final : public QProxyStyle {
public:
    RadaStyle(int toolTipWakeUpMs) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), _wake(toolTipWakeUpMs) {}

    // Answers three hints itself and leaves the rest to Fusion, the base style handed to the
    // constructor.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return _wake;
        case SH_LineEdit_PasswordCharacter:
            return 0x2022; // •
        case SH_ScrollBar_Transient:
            return 0; // the thumb is always shown
        default:
            return QProxyStyle::styleHint(hint, option, widget, ret);
        }
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override {
        if (pe == PE_FrameFocusRect)
            return; // focus shows as the controls' own highlight
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

private:
    int _wake;
};

} // namespace

namespace theme {

// The attribute overrides what the screen reports. Without a primary screen, as before the
// application object exists, the answer is 96 too.
qreal fontDpi() {
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96;
}

qreal pixelsOf(const QFont &f) { return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * fontDpi() / 72.0; }

QFont font(qreal px, int weight, qreal letterSpacing) {
    QFont f;
    f.setFamilies(families);
    // setPixelSize() takes whole numbers only, so a fractional size is set in points instead: 16.5
    // pixels at 96 DPI becomes 12.375 pt. The DPI is read when the font is made; a font made
    // earlier keeps its points if the DPI changes.
    if (std::floor(px) == px)
        f.setPixelSize(int(px));
    else
        f.setPointSizeF(px * 72.0 / fontDpi()); // points as the platform turns them into pixels
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Without hinting the outlines are not snapped to the pixel grid, which suits the fractional
    // sizes used below.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace theme

// Fields not assigned here keep the defaults of Theme.h, such as the toast's padding and the
// rail's width. The palette has to be filled in first, because the control styles copy its
// colours: changing `brand` on the finished value does not recolour filledButton.
Theme Rada::theme() {
    using theme::font;
    Theme t;
    // fromRgba() reads 0xAARRGGBB and keeps the alpha byte, which the QColor constructor for a
    // QRgb would ignore. The toast and tool tip grounds depend on this.
    t.brand = QColor::fromRgba(0xFF0B8F55u);
    t.onBrand = Qt::white;
    t.brandTint = QColor::fromRgba(0xFFE6F4EDu);
    t.brandTintHover = QColor::fromRgba(0xFFD6EEE2u);
    t.surface = Qt::white;
    t.background = QColor::fromRgba(0xFFF4F4F6u);
    t.error = QColor::fromRgba(0xFFE03131u);
    t.errorTint = QColor::fromRgba(0xFFFDECECu);
    t.text = QColor::fromRgba(0xFF191A1Eu);
    t.textSecondary = QColor::fromRgba(0xFF55555Fu);
    t.hint = QColor::fromRgba(0xFF6E6E79u);
    t.border = QColor::fromRgba(0xFFE3E3E8u);
    t.textButton = QColor::fromRgba(0xFF0A864Fu);
    t.focus = withAlpha(t.brand, 0.12);

    t.fontFamilies = families;
    t.baseFont = font(15, 500);

    // Buttons: compact, no ink splash; hover and press lay a tint over the button.
    t.filledButton.background = t.brand;
    t.filledButton.foreground = t.onBrand;
    t.filledButton.border = Qt::transparent;
    t.filledButton.disabledBackground = withAlpha(t.text, 0.12);
    t.filledButton.disabledForeground = withAlpha(t.text, 0.38);
    // White lightens the solid green ground. The outlined and text buttons have a transparent
    // ground and use their own text colour as the tint.
    t.filledButton.overlay = Qt::white;
    t.filledButton.focus = withAlpha(t.brand, 0.35);
    t.filledButton.minHeight = 50;
    t.filledButton.radius = 12;
    t.filledButton.paddingH = 24;
    t.filledButton.font = font(18, 900, -0.2);

    // Copied once the large button is complete, so the small one shares its colours and differs
    // only in the sizes and font set next. A change to filledButton below this line would not
    // reach it.
    t.filledButtonSmall = t.filledButton;
    t.filledButtonSmall.minHeight = 36;
    t.filledButtonSmall.radius = 10;
    t.filledButtonSmall.paddingH = 18;
    t.filledButtonSmall.font = font(15, 800, -0.2);

    t.outlinedButton.background = Qt::transparent;
    t.outlinedButton.foreground = t.text;
    t.outlinedButton.border = t.border;
    t.outlinedButton.borderWidth = 1;
    t.outlinedButton.disabledBackground = Qt::transparent;
    t.outlinedButton.disabledForeground = withAlpha(t.text, 0.38);
    t.outlinedButton.overlay = t.text;
    t.outlinedButton.focus = t.focus;
    t.outlinedButton.minHeight = 50;
    t.outlinedButton.radius = 12;
    t.outlinedButton.paddingH = 22;
    t.outlinedButton.font = font(18, 800);

    t.textButtonStyle.background = Qt::transparent;
    t.textButtonStyle.foreground = t.textButton;
    t.textButtonStyle.border = Qt::transparent;
    t.textButtonStyle.disabledBackground = Qt::transparent;
    t.textButtonStyle.disabledForeground = withAlpha(t.text, 0.38);
    t.textButtonStyle.overlay = t.textButton;
    t.textButtonStyle.focus = t.focus;
    t.textButtonStyle.minHeight = 44;
    t.textButtonStyle.radius = 12;
    t.textButtonStyle.paddingH = 14;
    t.textButtonStyle.font = font(16.5, 900);

    t.textField.fill = t.surface;
    t.textField.text = t.text;
    t.textField.label = t.textSecondary;
    t.textField.hint = t.hint;
    t.textField.border = t.border;
    t.textField.focusBorder = t.brand;
    t.textField.borderWidth = 1;
    t.textField.focusBorderWidth = 2;
    t.textField.paddingH = 16;
    t.textField.paddingV = 14;
    t.textField.radius = 12;
    t.textField.textFont = font(16.5, 600);
    t.textField.labelFont = font(16.5, 500);
    t.textField.floatingFont = font(13, 600);
    t.textField.hintFont = font(16.5, 500);

    t.pill.height = 30;
    t.pill.paddingH = 13;
    // Half the height of 30, which makes the ends full half circles.
    t.pill.radius = 15;
    t.pill.font = font(14.5, 800);

    t.badge.background = t.error;
    t.badge.foreground = Qt::white;
    t.badge.font = font(13, 800);

    // Alpha 0xF0 is 240 of 255, about 94 % opaque, so a little of the window shows through.
    t.toast.background = QColor::fromRgba(0xF0232429u);
    t.toast.foreground = Qt::white;
    t.toast.font = font(15.5, 600);

    t.switchStyle.trackOn = t.brand;
    t.switchStyle.trackOff = t.border;
    t.switchStyle.outlineOff = QColor::fromRgba(0xFFC9C9D1u);
    t.switchStyle.knobOn = Qt::white;
    t.switchStyle.knobOff = QColor::fromRgba(0xFF8A8A94u);
    t.switchStyle.disabled = withAlpha(t.text, 0.12);

    t.tooltip.background = QColor::fromRgba(0xF02B2D33u);
    t.tooltip.foreground = Qt::white;
    t.tooltip.font = font(15, 500);
    // Reaches Qt through RadaStyle, as a style sheet has no property for the delay.
    t.tooltip.wakeUpMs = 500;

    t.scrollBar.thickness = 8;
    t.scrollBar.radius = 4;
    t.scrollBar.thumb = withAlpha(t.text, 0.28);
    t.scrollBar.thumbHover = withAlpha(t.text, 0.45);

    t.divider.color = t.border;
    t.divider.thickness = 1;
    t.divider.space = 1;

    // A reference, so these assignments land in `t` itself; the same goes for `l` below.
    auto &s = t.shell;
    s.railFont = font(16, 700);
    s.railFontOn = font(16, 800);
    s.railText = QColor::fromRgba(0xFF6E6E79u);
    s.railTextOn = t.brand;
    s.railTint = t.brandTint;
    s.railHover = withAlpha(t.text, 0.04);
    s.soundTileFont = font(15, 800);
    s.soundTileNoteFont = font(12.5, 600);
    s.hintFont = font(13, 500);
    s.versionFont = font(12, 500);
    s.quiet = QColor::fromRgba(0xFF8A8A94u);
    s.martFont = font(20, 800, -0.2);
    s.statLabelFont = font(13.5, 600);
    s.statValueFont = font(18, 800);
    s.clockFont = font(24, 800);
    s.soundButtonFont = font(15, 800);
    s.updateFont = font(15.5, 700);

    auto &l = t.login;
    l.titleFont = font(30, 900, -0.4);
    l.lineFont = font(16, 500);
    l.noteFont = font(14, 500);
    l.errorFont = font(15, 700);
    // The sign-in fields have their own padding and focus border. styleSheet() reads textField
    // instead, so these values do not alter the app-wide rules for line edits.
    l.fieldPaddingV = 17;
    l.fieldFocusBorderWidth = 1.6;
    l.fieldTextFont = font(17, 700);
    return t;
}

// Each rule is filled in by one arg() call with several strings, which replaces all places in a
// single pass and does not scan the inserted text again. Lengths go through px() and are rounded
// to whole pixels.
QString Theme::styleSheet() const {
    const auto &f = textField;
    const auto &sb = scrollBar;
    QString css;
    css += QStringLiteral("QToolTip { color: %1; background-color: %2; border: none; border-radius: %3; "
                          "padding: 6px 10px; font-size: %4; }\n")
               .arg(rgba(tooltip.foreground), rgba(tooltip.background), px(tooltip.radius),
                    px(theme::pixelsOf(tooltip.font)));
    // The vertical padding is 2 less than the theme's: 14 gives 12px. The selected text keeps the
    // normal text colour (%2 is used twice), which stays readable because the selection ground is
    // only a light tint of the brand.
    css += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox { background: %1; color: %2; "
                          "border: %3 solid %4; border-radius: %5; padding: %6 %7; "
                          "selection-background-color: %8; selection-color: %2; }\n")
               .arg(rgba(f.fill), rgba(f.text), px(f.borderWidth), rgba(f.border), px(f.radius), px(f.paddingV - 2),
                    px(f.paddingH), rgba(withAlpha(brand, 0.25)));
    // The focus border is one pixel wider, so the padding shrinks by one on each side and the text
    // does not move: vertically 1 + 12 becomes 2 + 11, horizontally 1 + 16 becomes 2 + 15.
    // Changing either border width means adjusting these offsets.
    css += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus "
                          "{ border: %1 solid %2; padding: %3 %4; }\n")
               .arg(px(f.focusBorderWidth), rgba(f.focusBorder), px(f.paddingV - 3), px(f.paddingH - 1));
    // Line edits that sit inside a control painting its own frame.
    css += QStringLiteral("QLineEdit[bare=\"true\"], QLineEdit[bare=\"true\"]:focus { background: transparent; "
                          "border: none; padding: 0; selection-background-color: %1; }\n")
               .arg(rgba(withAlpha(brand, 0.25)));
    // Both orientations get the same rules; `v` picks the property that measures across the bar or
    // along it.
    for (const char *dir : {"vertical", "horizontal"}) {
        const bool v = QLatin1StringView(dir) == QLatin1StringView("vertical");
        // The extra 4 equals the 2px margin on the two sides, so a thickness of 8 is written as
        // 12px.
        css += QStringLiteral("QScrollBar:%1 { background: transparent; border: none; %2: %3; margin: 2px; }\n")
                   .arg(QLatin1StringView(dir), QLatin1StringView(v ? "width" : "height"), px(sb.thickness + 4));
        // The minimum runs along the bar and keeps the thumb large enough to grab when the content
        // is very long.
        css += QStringLiteral("QScrollBar::handle:%1 { background: %2; border-radius: %3; %4: %5; }\n")
                   .arg(QLatin1StringView(dir), rgba(sb.thumb), px(sb.radius),
                        QLatin1StringView(v ? "min-height" : "min-width"), px(sb.minThumb));
        css += QStringLiteral("QScrollBar::handle:%1:hover { background: %2; }\n")
                   .arg(QLatin1StringView(dir), rgba(sb.thumbHover));
        // Zero length removes the arrow buttons at the ends. The property is the opposite of the
        // one for the thickness above, since it measures along the bar: height for a vertical one.
        css += QStringLiteral("QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %2: 0; border: none; background: none; }\n"
                              "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }\n")
                   .arg(QLatin1StringView(dir), QLatin1StringView(v ? "height" : "width"));
    }
    css += QStringLiteral("QScrollArea { border: none; background: transparent; }\n");
    css += QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 6px; }\n"
                          "QMenu::item { padding: 8px 18px; border-radius: 6px; color: %3; }\n"
                          "QMenu::item:selected { background: %4; }\n"
                          "QMenu::item:disabled { color: %5; }\n"
                          "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }\n")
               .arg(rgba(surface), rgba(border), rgba(text), rgba(brandTint), rgba(hint));
    return css;
}

// Does nothing without a QApplication, for instance under a plain QCoreApplication, where the cast
// gives null.
void Rada::apply(const Theme &t) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Comes before anything that uses the family. It also sets a default font of its own, which
    // setFont(t.baseFont) replaces further down; calling it again is cheap, as the faces are
    // registered only once.
    fonts::registerFonts();
    // Once per application: the style sheet is parsed anew on every call.
    const QString sheet = t.styleSheet();
    // The sheet's text is the key for the whole theme: when it is equal, style, palette and font
    // are left alone as well.
    if (app->property("radaStyleSheet").toString() == sheet)
        return;
    // Recorded before the setters run, because they send change events to the widgets; a nested
    // call with the same theme then returns at once.
    app->setProperty("radaStyleSheet", sheet);
    // The application takes ownership of the style and deletes the one it had. This comes before
    // the palette, which starts from the new style's standard colours so that roles not set below
    // still have a value.
    app->setStyle(new RadaStyle(t.tooltip.wakeUpMs));
    QPalette p = app->style()->standardPalette();
    // Both groups get the same colours, so controls look the same when their window loses the
    // focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, t.background);
        p.setColor(group, QPalette::WindowText, t.text);
        p.setColor(group, QPalette::Base, t.surface);
        p.setColor(group, QPalette::AlternateBase, t.background);
        p.setColor(group, QPalette::Text, t.text);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, t.text);
        p.setColor(group, QPalette::Highlight, t.brand);
        p.setColor(group, QPalette::HighlightedText, t.onBrand);
        p.setColor(group, QPalette::ToolTipBase, t.tooltip.background);
        p.setColor(group, QPalette::ToolTipText, t.tooltip.foreground);
        p.setColor(group, QPalette::PlaceholderText, t.hint);
        p.setColor(group, QPalette::Link, t.textButton);
        p.setColor(group, QPalette::Mid, t.border);
        p.setColor(group, QPalette::Light, t.surface);
        p.setColor(group, QPalette::BrightText, t.error);
    }
    // Disabled controls take the screens' grey as their ground and the hint colour for text. The
    // roles not listed here keep Fusion's disabled colours.
    p.setColor(QPalette::Disabled, QPalette::Window, t.background);
    p.setColor(QPalette::Disabled, QPalette::Base, t.background);
    p.setColor(QPalette::Disabled, QPalette::Text, t.hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.hint);
    app->setPalette(p);
    app->setFont(t.baseFont);
    // Set last, so that the palette and the default font are already in place when the widgets are
    // polished again with the sheet.
    app->setStyleSheet(sheet);
}
