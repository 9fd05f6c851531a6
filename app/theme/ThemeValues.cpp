// The theme's values: its colours, sizes and fonts, and every style of Theme.h filled in from them
// (build()), and the two style sheets made from them. Nothing here touches a widget or the
// application; handing the values to Qt is ThemeApply.cpp's.

#include "theme/Theme.h"

#include "Fonts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// The families asked for: the bundled one alone once it is registered (a face standing in for a glyph
// it lacks is then looked for only when a text needs one, not for every font made), else the
// system's Korean faces in order.
const QStringList &families() {
    // The list is settled at the first call and kept for the rest of the run, so fonts registered
    // after that do not change what font() asks for.
    static const QStringList list =
        fonts::registerFonts() == fonts::pretendard
            ? QStringList{fonts::pretendard}
            : QStringList{fonts::fallback, QStringLiteral("Noto Sans KR"), QStringLiteral("sans-serif")};
    return list;
}

// Alpha goes out as a whole number from 0 to 255, like the other three: the border colour
// 0xFFE3E3E8 becomes "rgba(227, 227, 232, 255)".
QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Qt's style sheets take whole pixels only.
QString px(qreal v) { return QString::number(qRound(v)) + QStringLiteral("px"); }

// Fills the products screen from values that build() has already set. Buttons, chip, switch and
// spinner are copied by value, so build() has to finish those before it calls this; a change made
// to them afterwards would not reach the copies here.
void buildProducts(Theme &t) {
    using theme::font;
    using theme::withAlpha;
    // A darker orange than the one build() takes from the order statuses (0xFFE8590C); the two are
    // separate values and do not follow each other.
    const QColor orange = QColor::fromRgba(0xFFCC4E0Au);
    const QColor green = QColor::fromRgba(0xFF0A864Fu);

    t.searchField.fill = t.surface;
    t.searchField.border = t.border;
    t.searchField.focusBorder = t.brand;
    t.searchField.icon = t.hint;
    t.searchField.clearIcon = t.textSecondary;
    t.searchField.font = font(16, 600);
    t.searchField.text = t.text;
    t.searchField.hint = t.hint;

    auto &p = t.products;
    p.countFont = font(16, 800);
    p.count = t.text;
    p.soldOut = t.error;
    p.sale = orange;
    p.hintFont = font(14, 600);
    p.hint = t.hint;
    // Starts as a full copy of the small filled button, so colours, radius, side padding and font
    // stay shared; only the height and the icon's measures differ.
    p.addButton = t.filledButtonSmall;
    p.addButton.minHeight = 44;
    p.addButton.iconSize = 18;
    p.addButton.iconSpacing = 6;
    p.emptyFont = font(16, 600);
    p.empty = t.hint;

    auto &r = p.row;
    r.ground = t.surface;
    r.groundSoldOut = QColor::fromRgba(0xFFF7F7F9u);
    r.border = {t.border, 1};
    r.editing = {t.brand, 1.6};
    r.thumbGround = t.background;
    r.thumbIcon = t.border;
    r.nameFont = font(17, 800);
    r.name = t.text;
    r.nameSoldOut = t.textSecondary;
    r.sizeFont = font(14.5, 600);
    // A size with a fraction takes the point-size path in font(), since a QFont holds its pixel
    // size as a whole number.
    r.size = t.textSecondary;
    r.tagWaiting = orange;
    r.tagSale = t.error;
    r.priceFont = font(19, 900);
    r.price = t.text;
    r.priceSoldOut = t.textSecondary;
    r.regularFont = font(13.5, 600);
    // The strike-out belongs to this one QFont value, so text drawn with it is crossed out without
    // a line painted separately, and no other font is affected.
    r.regularFont.setStrikeOut(true);
    r.regular = t.textSecondary;
    r.salePrice = t.error;
    r.stockSwitch = t.switchStyle;
    r.stockFont = font(15, 800);
    r.inStock = green;
    r.soldOut = t.error;
    r.saleButton = t.outlinedButton;
    r.saleButton.minHeight = 38;
    r.saleButton.radius = 10;
    r.saleButton.paddingH = 14;
    r.saleButton.font = font(15, 800);
    // Copied only after the sizes above are set. Both looks therefore share height 38, radius 10,
    // padding 14 and the font, and changing between them alters colours alone.
    r.saleOnButton = r.saleButton;
    r.saleOnButton.foreground = t.error;
    r.saleOnButton.border = withAlpha(t.error, 0.6);
    r.saleOnButton.background = withAlpha(t.error, 0.06);
    // The overlays are plain colours and do not follow the foreground, so a button turned red
    // needs them set again. The strengths are those of the tints helper in build(), which is local
    // to that function.
    r.saleOnButton.hoverOverlay = withAlpha(t.error, 0.08);
    r.saleOnButton.pressOverlay = withAlpha(t.error, 0.14);
    r.editButton = r.saleButton;
    r.priceHover = withAlpha(t.text, 0.04);
    r.pricePress = withAlpha(t.text, 0.08);

    auto &f = p.priceField;
    f.fill = t.surface;
    f.fillDisabled = t.background;
    f.border = t.brand;
    f.font = font(18, 800);
    f.text = t.text;
    f.unitFont = font(16, 700);
    f.unit = t.textSecondary;
    // The spinner is a copy, so its size and line width can be set for this field while colour and
    // track stay those of the common spinner.
    f.spinner = t.spinner;
    f.spinner.size = 16;
    f.spinner.width = 2.2;

    p.helpFont = font(13.5, 600);
    p.help = t.hint;
    p.errorFont = font(15, 700);
    p.error = t.error;
    p.saleLineFont = font(16, 700);
    p.saleLine = t.textSecondary;
    p.choiceLabelFont = font(15, 800);
    p.choiceLabel = t.text;
    p.hourChip = t.chip;
}

// The statistics screen.
void buildStats(Theme &t) {
    using theme::font;
    using theme::withAlpha;
    // The same blue as the second order status in build(), written out again here: a change to one
    // has to be made in both to keep them alike.
    const QColor blue = QColor::fromRgba(0xFF1971C2u);
    const QColor paleGreen = QColor::fromRgba(0xFFEAF6F0u);
    const QColor track = QColor::fromRgba(0xFFF4F4F6u);
    auto &st = t.stats;
    st.ground = t.surface;
    // Font and overlays come from the common chip. The plain look is then given the lighter track
    // grey (0xFFF4F4F6) instead of the chip's 0xFFEDEDF1.
    st.yearChip = t.chip;
    st.yearChip.current = {t.onBrand, t.brand};
    st.yearChip.plain = {t.textSecondary, track};
    st.sum.labelFont = font(13.5, 600);
    st.sum.label = t.textSecondary;
    st.sum.valueFont = font(22, 900, -0.2);
    st.sum.value = t.text;
    st.canceled = t.error;
    st.headFont = font(22, 900, -0.2);
    st.head = t.text;
    st.emptyFont = font(17, 700);
    st.empty = t.hint;

    auto &m = st.month;
    m.plain = {t.border, 1};
    m.chosen = {t.brand, 1.6};
    m.ground = t.surface;
    m.groundChosen = paleGreen;
    m.hoverOverlay = withAlpha(t.text, 0.03);
    m.pressOverlay = withAlpha(t.text, 0.07);
    m.monthFont = font(18, 900);
    m.month = t.text;
    m.countFont = font(15, 700);
    m.count = t.textSecondary;
    m.canceledFont = font(15, 800);
    m.canceled = t.error;
    m.amountFont = font(17, 800);
    m.amount = t.text;
    // The first value is the bar's measure and the second its empty ground; the filled part takes
    // one of the two colours below.
    m.bar = {7, track};
    m.barChosen = t.brand;
    // The same green at 45 %, so the bars of the other months step back behind the chosen one
    // without bringing in another colour.
    m.barOther = withAlpha(t.brand, 0.45);

    auto &d = st.day;
    d.ground = t.surface;
    // The same light grey as the sold-out product row and the finished order row, written out in
    // each place.
    d.groundRest = QColor::fromRgba(0xFFF7F7F9u);
    d.border = t.border;
    d.dayFont = font(15, 800);
    d.day = t.text;
    d.dayRest = t.hint;
    d.weekdayFont = font(15, 800);
    d.weekday = t.hint;
    d.saturday = blue;
    d.sunday = t.error;
    d.countFont = font(15, 700);
    d.count = t.textSecondary;
    d.countRest = t.hint;
    d.amountFont = font(16, 800);
    d.amount = t.text;
    d.dash = t.border;
    d.bar = {6, track};
    d.barWeekday = t.brand;
    d.barWeekend = blue;
}

// The settings screen.
void buildSettings(Theme &t) {
    using theme::font;
    using theme::withAlpha;
    // Needs the common chip and the outlined button to be complete, since both are copied below
    // and then altered for this screen.
    auto &st = t.settings;
    st.ground = t.background;
    st.headFont = font(17, 900);
    st.head = t.text;
    st.card.ground = t.surface;
    st.card.border = t.border;
    st.card.radius = 14;
    // Zero for both, so the card itself puts no space around or between what it holds.
    st.card.padding = 0;
    st.card.spacing = 0;
    st.labelFont = font(17, 800);
    st.label = t.text;
    st.hintFont = font(14, 500);
    st.hint = t.hint;
    st.percentFont = font(16, 800);
    st.percent = t.text;
    st.pill = t.chip;
    st.pill.current = {t.onBrand, t.brand};
    st.pill.plain = {t.textSecondary, QColor::fromRgba(0xFFF4F4F6u)};
    st.pill.height = 34;
    // Half of the height of 34, which makes the ends full half circles; the two numbers have to
    // change together.
    st.pill.radius = 17;
    st.pill.paddingH = 14;
    st.pill.spacing = 6;
    auto &n = st.number;
    n.fill = t.surface;
    n.border = t.border;
    n.focusBorder = t.brand;
    n.font = font(17, 800);
    n.text = t.text;
    n.unitFont = font(16, 700);
    n.unit = t.textSecondary;
    st.testButton = t.outlinedButton;
    st.testButton.minHeight = 40;
    st.testButton.radius = 10;
    st.testButton.paddingH = 16;
    st.testButton.iconSize = 18;
    st.testButton.font = font(15.5, 800);
    st.infoLabelFont = font(15.5, 700);
    st.infoLabel = t.textSecondary;
    st.infoValueFont = font(16, 700);
    st.infoValue = t.text;
    st.noteFont = font(14, 500);
    st.note = t.hint;
    // Height, radius and font stay those of the outlined button. Every colour that shows the
    // button as enabled is set again in red, because the copied overlays and focus colour were
    // worked out from the text colour and the brand green.
    st.logoutButton = t.outlinedButton;
    st.logoutButton.foreground = t.error;
    st.logoutButton.border = withAlpha(t.error, 0.55);
    st.logoutButton.hoverOverlay = withAlpha(t.error, 0.06);
    st.logoutButton.pressOverlay = withAlpha(t.error, 0.12);
    st.logoutButton.focus = withAlpha(t.error, 0.2);
    st.logoutButton.paddingH = 28;
    st.savingFont = font(14.5, 700);
    st.saving = t.hint;

    // The volume slider: a grey groove, green up to the handle, a white handle with a green ring.
    st.sliderSheet =
        QStringLiteral("QSlider { min-height: 28px; background: transparent; }\n"
                       "QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %1; }\n"
                       "QSlider::sub-page:horizontal { height: 6px; border-radius: 3px; background: %2; }\n"
                       "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -7px 0; "
                       "border-radius: 9px; background: %3; border: 2px solid %2; }\n"
                       "QSlider::handle:horizontal:hover { background: %4; }\n")
            .arg(rgba(t.border), rgba(t.brand), rgba(t.surface), rgba(t.brandTint));
}

// Builds the whole theme in one pass, and the order counts: the basic colours first, then the
// common styles, then the screens that copy from them. All of it is copied by value, so a style
// must be complete before another is made from it. Nothing called from here may call
// theme::current(), because the static there is still being initialised while this runs.
Theme build() {
    using theme::font;
    using theme::withAlpha;
    Theme t;
    // The numbers are 0xAARRGGBB, and fromRgba() keeps the alpha byte. Most colours here are
    // opaque (FF); the toast and the tool tip rely on the alpha being kept.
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
    t.link = QColor::fromRgba(0xFF0A864Fu);
    t.focus = withAlpha(t.brand, 0.12);
    t.focusRing = t.brand;

    // A record of the families for readers of the theme. font() takes its list from families()
    // directly, so changing this field would not change any font made here.
    t.fontFamilies = families();
    t.baseFont = font(15, 500);

    // Buttons: compact, no ink splash; hover and press lay a tint of the overlay colour over them.
    auto tints = [](theme::ButtonStyle &b, const QColor &overlay) {
        // Hover is always the weaker of the two, so pressing a button that is already hovered
        // still shows a step. The caller picks the overlay colour: white lightens a filled button,
        // while the text colour darkens a transparent one.
        b.hoverOverlay = withAlpha(overlay, 0.08);
        b.pressOverlay = withAlpha(overlay, 0.14);
    };
    t.filledButton.background = t.brand;
    t.filledButton.foreground = t.onBrand;
    t.filledButton.border = Qt::transparent;
    t.filledButton.disabledBackground = withAlpha(t.text, 0.12);
    t.filledButton.disabledForeground = withAlpha(t.text, 0.38);
    tints(t.filledButton, Qt::white);
    t.filledButton.focus = withAlpha(t.brand, 0.35);
    t.filledButton.minHeight = 50;
    t.filledButton.radius = 12;
    t.filledButton.paddingH = 24;
    t.filledButton.font = font(18, 900, -0.2);

    // Taken once the large button is complete, so colours, overlays and focus are shared and only
    // the measures and the font change. Later changes to filledButton would not reach it.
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
    tints(t.outlinedButton, t.text);
    t.outlinedButton.focus = t.focus;
    t.outlinedButton.minHeight = 50;
    t.outlinedButton.radius = 12;
    t.outlinedButton.paddingH = 22;
    t.outlinedButton.font = font(18, 800);

    t.textButton.background = Qt::transparent;
    t.textButton.foreground = t.link;
    t.textButton.border = Qt::transparent;
    t.textButton.disabledBackground = Qt::transparent;
    t.textButton.disabledForeground = withAlpha(t.text, 0.38);
    tints(t.textButton, t.link);
    t.textButton.focus = t.focus;
    t.textButton.minHeight = 44;
    t.textButton.radius = 12;
    t.textButton.paddingH = 14;
    t.textButton.font = font(16.5, 900);

    t.textButtonSmall = t.textButton;
    // Height and font are read from the small filled button so that the two line up side by side
    // (36 high, 15 px). Radius and side padding stay those of the larger text button.
    t.textButtonSmall.minHeight = t.filledButtonSmall.minHeight;
    t.textButtonSmall.font = t.filledButtonSmall.font;

    // Keeps the white overlays of the filled button, which lighten red as well as green. Only the
    // ground and the focus colour, both made from the brand, have to be replaced.
    t.dangerButton = t.filledButton;
    t.dangerButton.background = t.error;
    t.dangerButton.focus = withAlpha(t.error, 0.35);
    t.dangerTextButton = t.textButton;
    t.dangerTextButton.foreground = t.error;
    // The copied overlays were made from the link green, so they are worked out again from red;
    // otherwise a red label would get a green tint on hover.
    t.dangerTextButton.hoverOverlay = withAlpha(t.error, 0.08);
    t.dangerTextButton.pressOverlay = withAlpha(t.error, 0.14);
    t.dangerTextButton.focus = withAlpha(t.error, 0.2);

    t.textField.fill = t.surface;
    // A factor of 103 divides the brightness by 1.03, so white goes from 255 to about 248: just
    // enough to tell the field from an enabled one.
    t.textField.fillDisabled = t.surface.darker(103);
    t.textField.text = t.text;
    t.textField.label = t.textSecondary;
    t.textField.hint = t.hint;
    t.textField.border = t.border;
    t.textField.focusBorder = t.brand;
    t.textField.selection = withAlpha(t.brand, 0.25);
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
    // Half of the height of 30, for fully round ends.
    t.pill.radius = 15;
    t.pill.font = font(14.5, 800);

    t.badge.background = t.error;
    t.badge.foreground = Qt::white;
    t.badge.font = font(13, 800);

    // The alpha of F0 is 240 of 255, about 94 %, so a little of what lies beneath shows through.
    t.toast.background = QColor::fromRgba(0xF0232429u);
    t.toast.foreground = Qt::white;
    t.toast.font = font(15.5, 600);

    t.switchStyle.trackOn = t.brand;
    t.switchStyle.trackOff = t.border;
    t.switchStyle.outlineOff = QColor::fromRgba(0xFFC9C9D1u);
    t.switchStyle.knobOn = Qt::white;
    t.switchStyle.knobOff = QColor::fromRgba(0xFF8A8A94u);
    // A factor of 130 multiplies the brightness by 1.3: the strongest channel of 0xFF8A8A94 goes
    // from 148 to about 192, a paler knob of the same hue.
    t.switchStyle.knobDisabled = t.switchStyle.knobOff.lighter(130);
    t.switchStyle.disabled = withAlpha(t.text, 0.12);

    // AppStyle takes a copy of this style in theme::apply(). The radius and padding it reads are
    // not set in build(), so they are the ones TooltipStyle itself starts with.
    t.tooltip.background = QColor::fromRgba(0xF02B2D33u);
    t.tooltip.foreground = Qt::white;
    t.tooltip.font = font(15, 500);
    t.tooltip.wakeUpMs = 500;

    // The width of the thumb, not of the whole bar: scrollBarSheet() adds 4 for the margins. The
    // radius below is half of it, which rounds the thumb's ends fully.
    t.scrollBar.thickness = 8;
    t.scrollBar.radius = 4;
    t.scrollBar.thumb = withAlpha(t.text, 0.28);
    t.scrollBar.thumbHover = withAlpha(t.text, 0.45);

    t.divider.color = t.border;
    t.divider.thickness = 1;
    t.divider.space = 1;

    // Filled by position: background, border, text, selected, disabled, as menuSheet() reads them.
    // All five are colours, so the compiler would not notice two of them swapped.
    t.menu = {t.surface, t.border, t.text, t.brandTint, t.hint};

    auto &s = t.shell;
    auto &r = s.railItem;
    r.font = font(16, 700);
    r.fontSelected = font(16, 800);
    r.text = QColor::fromRgba(0xFF6E6E79u);
    r.textSelected = t.brand;
    r.ground = t.brandTint;
    r.hover = withAlpha(t.text, 0.04);
    auto &tile = s.soundTile;
    tile.on = {t.brand, t.brandTint, t.brandTintHover};
    // There is no ready hover shade for the red tint as there is for the green one, so it is
    // derived: a factor of 104 brings the strongest channel from 253 to about 243.
    tile.off = {t.error, t.errorTint, t.errorTint.darker(104)};
    tile.font = font(15, 800);
    tile.noteFont = font(12.5, 600);
    s.hintFont = font(13, 500);
    s.versionFont = font(12, 500);
    s.quiet = QColor::fromRgba(0xFF8A8A94u);
    s.martFont = font(20, 800, -0.2);
    s.statLabelFont = font(13.5, 600);
    s.statValueFont = font(18, 800);
    s.clockFont = font(24, 800);
    s.updateFont = font(15.5, 700);
    s.updateGround = t.brandTint;
    s.updateIcon = t.brand;

    // The sound switch and the bell in the top bar, in its two looks.
    theme::ButtonStyle sound = t.filledButtonSmall;
    // Same size and weight as the small filled button's font, but without its letter spacing of
    // -0.2.
    sound.font = font(15, 800);
    sound.minHeight = 40;
    sound.paddingH = 14;
    theme::ButtonStyle bell = t.textButton;
    bell.minHeight = 40;
    // Half of the minimum height of 40, so a bell button as wide as it is high comes out as a
    // circle.
    bell.radius = 20;
    bell.iconSize = 22;
    // Takes the button by value and returns the changed copy, so sound and bell stay as they are
    // and serve for both looks of the bar. The overlays are made from the new foreground, which
    // keeps label and tint in the same hue.
    auto tone = [&](theme::ButtonStyle b, const QColor &fg, const QColor &bg) {
        b.foreground = fg;
        b.background = bg;
        tints(b, fg);
        return b;
    };
    auto &w = s.watching;
    w.ground = t.surface;
    w.main = t.text;
    w.secondary = t.textSecondary;
    w.separator = t.border;
    w.storeIcon = t.brand;
    w.soundOn = tone(sound, t.brand, t.brandTint);
    w.soundOff = tone(sound, t.error, t.errorTint);
    w.bell = tone(bell, t.text, Qt::transparent);
    auto &c = s.cantWatch;
    c.ground = t.error;
    c.main = t.onBrand;
    // On the red ground everything is white, and the ranks are told apart by alpha alone: 100 %
    // for the main text, 85 % for the secondary, 40 % for the separator.
    c.secondary = withAlpha(t.onBrand, 0.85);
    c.separator = withAlpha(t.onBrand, 0.4);
    c.storeIcon = t.onBrand;
    // On and off look the same here: on the red bar the colours do not tell the state of the
    // sound, as the green and red of the watching look do.
    c.soundOn = c.soundOff = tone(sound, t.onBrand, withAlpha(t.onBrand, 0.18));
    c.bell = tone(bell, t.onBrand, Qt::transparent);
    s.pillCantWatch = {t.error, t.surface};
    s.pillNothing = {t.brand, t.brandTint};
    s.pillToHandle = {t.onBrand, t.error};

    // Order statuses: new, accepted, delivering, done, canceled, and one this program does not know.
    const QRgb statusColors[6] = {0xFFE8590Cu, 0xFF1971C2u, 0xFF0B8F55u, 0xFF55555Fu, 0xFFE03131u, 0xFF868E96u};
    // The index is the status's place in the table above, and other code below counts on it:
    // looks[0] gives the orange, looks[1] the blue, and looks[0] to looks[2] the main buttons.
    // Reordering the table would recolour all of these. Each chip has its colour as text on a 10 %
    // tint of the same colour.
    for (int k = 0; k < 6; ++k) {
        const QColor c = QColor::fromRgba(statusColors[k]);
        t.statusChip.looks[k] = {c, withAlpha(c, 0.10)};
    }
    t.statusChip.font = font(15, 900);
    t.tag.font = font(15, 800);
    t.tag.strongFont = font(15, 900);
    t.tag.greyLive = t.textSecondary;
    t.tag.greyFinished = t.hint;

    const QColor orange = t.statusChip.looks[0].color;
    const QColor paleGrey = QColor::fromRgba(0xFFEDEDF1u);
    // In each pair the text colour comes first and the ground second, as in the status looks.
    t.chip.current = {t.onBrand, t.brand};
    t.chip.currentAccent = {t.onBrand, orange};
    t.chip.accent = {orange, withAlpha(orange, 0.12)};
    t.chip.plain = {t.textSecondary, paleGrey};
    t.chip.hoverOverlay = withAlpha(t.text, 0.06);
    t.chip.font = font(15, 800);

    t.loadError.icon = t.textSecondary;
    t.loadError.messageFont = font(16.5, 600);
    t.loadError.message = t.textSecondary;

    t.netImage.ground = QColor::fromRgba(0xFFF1F1F4u);
    t.netImage.icon = t.hint;

    t.spinner.color = t.brand;
    t.spinner.track = withAlpha(t.brand, 0.15);

    t.dialog.barrier = withAlpha(t.text, 0.45);
    t.dialog.card = t.surface;
    t.dialog.titleFont = font(20, 900, -0.2);
    t.dialog.title = t.text;
    t.dialog.textFont = font(16, 600);
    t.dialog.text = t.textSecondary;

    auto &o = t.orders;
    // A copy, so it has to come after the common chip is filled in above; taken earlier it would
    // be left with the chip's initial values.
    o.filterChip = t.chip;
    o.cantWatchGround = t.error;
    o.cantWatchText = t.onBrand;
    o.cantWatchTitleFont = font(16.5, 900);
    o.cantWatchLineFont = font(14, 600);
    o.cantWatchButton = t.outlinedButton;
    o.cantWatchButton.foreground = t.onBrand;
    o.cantWatchButton.border = withAlpha(t.onBrand, 0.7);
    o.cantWatchButton.hoverOverlay = withAlpha(t.onBrand, 0.12);
    o.cantWatchButton.pressOverlay = withAlpha(t.onBrand, 0.2);
    o.cantWatchButton.focus = withAlpha(t.onBrand, 0.35);
    o.cantWatchButton.minHeight = 40;
    o.cantWatchButton.radius = 10;
    o.cantWatchButton.paddingH = 16;
    o.cantWatchButton.font = font(15.5, 800);
    o.offlineGround = QColor::fromRgba(0xFFFFF1E6u);
    o.offlineText = QColor::fromRgba(0xFFCC4E0Au);
    o.offlineFont = font(14.5, 700);
    o.offlineButton = t.textButtonSmall;
    // Text and both overlays take the dark orange of the notice, since the copied button has them
    // in the link green.
    o.offlineButton.foreground = o.offlineText;
    o.offlineButton.hoverOverlay = withAlpha(o.offlineText, 0.08);
    o.offlineButton.pressOverlay = withAlpha(o.offlineText, 0.14);
    o.offlineButton.paddingH = 10;
    o.emptyFont = font(16, 600);
    o.empty = t.hint;
    o.placeholderFont = font(17, 700);
    o.placeholder = t.hint;
    o.detailNumberFont = font(24, 800);

    auto &row = o.row;
    // Both rows are filled by position, so the values must keep the order of the type's fields.
    // The finished row has the same second colour but is slighter throughout: 5 and 3 against 8
    // and 5, fonts of 16.5 and 18 px against 18 and 20, and secondary text colour in place of the
    // main one.
    row.live = {t.surface, QColor::fromRgba(0xFFEAF6F0u), 8, 5, font(18, 800), t.text, font(20, 900), t.text};
    row.finished = {QColor::fromRgba(0xFFF7F7F9u),
                    QColor::fromRgba(0xFFEAF6F0u),
                    5,
                    3,
                    font(16.5, 700),
                    t.textSecondary,
                    font(18, 900),
                    t.textSecondary};
    row.finishedStrip = QColor::fromRgba(0xFFDCDCE2u);
    row.selected = {t.brand, 1.6};
    // Half transparent and a little thinner than the selected edge (1.4 against 1.6), so the
    // selection stays the stronger mark.
    row.newOrder = {withAlpha(orange, 0.5), 1.4};
    row.finishedEdge = {QColor::fromRgba(0xFFEBEBF0u), 1};
    row.plain = {t.border, 1};
    row.timeFont = font(15, 700);
    row.time = t.hint;
    row.timeNewFont = font(15, 900);
    row.timeNew = QColor::fromRgba(0xFFCC4E0Au);
    row.extras = t.statusChip.looks[1].color;
    row.hoverOverlay = withAlpha(t.text, 0.03);
    row.pressOverlay = withAlpha(t.text, 0.07);

    auto &d = o.detail;
    d.card.ground = t.surface;
    d.card.border = t.border;
    d.card.radius = 12;
    d.card.padding = 16;
    // lineGap is not set in build(), so this is the value it starts with. The number is copied: a
    // later assignment to lineGap would leave the card's spacing behind.
    d.card.spacing = d.lineGap;
    d.numberFont = font(20, 900, -0.2);
    d.headTimeFont = font(15, 700);
    d.headTime = t.hint;
    d.whoFont = font(18, 800);
    d.placeFont = font(16, 600);
    d.place = t.textSecondary;
    d.memoGround = t.background;
    d.memoFont = font(15, 600);
    d.memo = t.text;
    d.callButton = t.outlinedButton;
    // Foreground, border and overlays all turn to the brand green; radius, border width, focus and
    // the disabled colours stay those of the outlined button.
    d.callButton.foreground = t.brand;
    d.callButton.border = t.brand;
    d.callButton.hoverOverlay = withAlpha(t.brand, 0.08);
    d.callButton.pressOverlay = withAlpha(t.brand, 0.14);
    d.callButton.minHeight = 44;
    d.callButton.paddingH = 16;
    d.callButton.iconSize = 18;
    d.callButton.font = font(16, 800);
    d.printButton = t.outlinedButton;
    d.printButton.minHeight = 36;
    d.printButton.paddingH = 12;
    d.printButton.iconSize = 18;
    d.printButton.iconSpacing = 6;
    d.printButton.font = font(14, 700);
    d.itemsTitleFont = font(17, 900);
    d.hintFont = font(14, 600);
    d.hint = t.hint;
    d.allPicked = {t.link, withAlpha(t.link, 0.10)};
    d.somePicked = {t.textSecondary, QColor::fromRgba(0xFFEDEDF1u)};
    d.badge.height = 28;
    d.badge.radius = 8;
    d.badge.paddingH = 9;
    d.badge.font = font(15, 800);
    d.check = t.brand;
    d.checkBorder = QColor::fromRgba(0xFFC8C8D0u);
    d.nameFont = font(20, 800);
    d.name = t.text;
    d.namePicked = t.textSecondary;
    d.sizeFont = font(15, 600);
    d.size = t.hint;
    d.qty = {t.onBrand, t.text};
    d.amountFont = font(17, 800);
    // Taken from the status colours and not written out again, so the extras here, those in the
    // order row and the courier on the way all follow the second status.
    const QColor blue = t.statusChip.looks[1].color;
    d.extrasGround = withAlpha(blue, 0.07);
    d.extras = blue;
    d.extrasFont = font(16, 800);
    d.moneyLabelFont = font(16, 600);
    d.moneyLabel = t.textSecondary;
    d.moneyFont = font(16, 700);
    d.totalLabelFont = font(17, 900);
    d.payNoteFont = font(14, 600);
    d.totalFont = font(24, 900);
    d.timelineTitleFont = font(17, 900);
    d.stepFont = font(16, 700);
    d.stepReached = t.text;
    d.stepWaiting = t.hint;
    d.stepCircle = QColor::fromRgba(0xFFD5D5DCu);
    d.stepTimeFont = font(16, 700);
    d.tookFont = font(14, 600);
    d.canceled = t.error;
    d.emptyFont = font(17, 700);
    d.empty = t.hint;
    d.barGround = t.surface;
    d.cancelButton = t.outlinedButton;
    // Only the label and the overlays turn red. The border and the focus colour stay neutral as
    // copied, unlike the log-out button's, which are red too.
    d.cancelButton.foreground = t.error;
    d.cancelButton.hoverOverlay = withAlpha(t.error, 0.06);
    d.cancelButton.pressOverlay = withAlpha(t.error, 0.12);
    // Button k takes the colour of status k, for the first three statuses only. The focus colour
    // has to follow the new ground, while the white overlays copied from the filled button suit
    // all three.
    for (int k = 0; k < 3; ++k) {
        d.mainButton[k] = t.filledButton;
        d.mainButton[k].background = t.statusChip.looks[k].color;
        d.mainButton[k].focus = withAlpha(t.statusChip.looks[k].color, 0.35);
        d.mainButton[k].font = font(20, 900, -0.2);
    }
    d.endedButton = t.outlinedButton;
    d.endedButton.font = font(18, 800);
    d.cancelNoteFont = font(15, 700);
    d.cancelNote = t.error;
    d.mapGround = t.background;
    // What lies over the map is white on translucent black, which stays readable whatever the map
    // shows beneath.
    d.mapLabelGround = withAlpha(Qt::black, 0.72);
    d.mapLabelText = Qt::white;
    d.mapLabelFont = font(14, 800);
    d.zoomGround = withAlpha(Qt::black, 0.62);
    d.zoomGroundDisabled = withAlpha(Qt::black, 0.28);
    d.zoomIcon = Qt::white;
    d.zoomIconDisabled = withAlpha(Qt::white, 0.45);
    d.routeGround = withAlpha(Qt::black, 0.62);
    d.routeText = Qt::white;
    d.routeDistance = withAlpha(Qt::white, 0.75);
    d.routeFont = font(14.5, 800);
    // Copied after the common spinner has its colour and track; only size and line width are its
    // own.
    d.mapSpinner = t.spinner;
    d.mapSpinner.size = 22;
    d.mapSpinner.width = 2.5;
    d.courier = QColor::fromRgba(0xFF0A864Fu);
    d.courierFont = font(13, 800);
    d.courierLineFont = font(15, 700);
    d.courierDone = QColor::fromRgba(0xFF0A864Fu);
    d.courierOnWay = t.statusChip.looks[1].color;
    d.bigMapTitleFont = font(18, 900);

    // Placed after the buttons, switch, chip and spinner, all of which it copies.
    buildProducts(t);

    auto &l = t.login;
    l.titleFont = font(30, 900, -0.4);
    l.lineFont = font(16, 500);
    l.noteFont = font(14, 500);
    l.errorFont = font(15, 700);
    // Starts from the common field, then gets more height (17 above and below against 14), a
    // thinner focus border (1.6 against 2) and larger, bolder text.
    l.field = t.textField;
    l.field.paddingV = 17;
    l.field.focusBorderWidth = 1.6;
    l.field.textFont = font(17, 700);

    // This and buildSettings() read only the common styles above and not each other's results, so
    // the order of these two does not matter.
    buildStats(t);
    buildSettings(t);
    return t;
}

} // namespace

namespace theme {

// The dots per inch by which point sizes become pixels. font() and pixelsOf() both use it, and
// they undo each other only as long as it returns the same value for both.
qreal fontDpi() {
    // Asked first because with this attribute Qt works at 96 whatever the screen reports; using
    // the screen's value then would give fractional sizes a wrong height.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    // There is no primary screen before the application object exists, or when no screen is
    // connected; the usual 96 then stands in.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96;
}

// The reverse of font(). QFont gives -1 as the pixel size of a font that was set in points, so
// those are converted back: 12.375 pt at 96 dpi is 12.375 * 96 / 72 = 16.5 px.
qreal pixelsOf(const QFont &f) { return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * fontDpi() / 72.0; }

// Makes a font of the theme's families from a size in pixels, which may have a fraction. The dpi
// is read at the moment the font is made, so a font with a fractional size does not follow a later
// change of the screen's dpi.
QFont font(qreal px, int weight, qreal letterSpacing) {
    QFont f;
    f.setFamilies(families());
    // Whole sizes are set exactly in pixels. Others would lose their fraction that way, so they go
    // in as points: 14.5 px at 96 dpi is 14.5 * 72 / 96 = 10.875 pt.
    if (std::floor(px) == px)
        f.setPixelSize(int(px));
    else
        f.setPointSizeF(px * 72.0 / fontDpi()); // points as the platform turns them into pixels
    f.setWeight(QFont::Weight(weight));
    // Absolute spacing is in pixels, and a negative value such as -0.2 draws the letters closer
    // together.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Without hinting the glyphs are not fitted to the pixel grid, so sizes such as 14.5 and 15 px
    // keep their own proportions.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace theme

// Writes the same rules once for each direction, as QSS treats upright and level bars separately.
// The string is built anew at each call; styleScrollBars() asks for it only when a bar has no
// sheet yet.
QString Theme::scrollBarSheet() const {
    const auto &sb = scrollBar;
    QString css;
    for (const char *dir : {"vertical", "horizontal"}) {
        // Turns the measures round: a vertical bar has its thickness as width and its thumb's
        // least length as height, a horizontal one the other way about.
        const bool v = QLatin1StringView(dir) == QLatin1StringView("vertical");
        // The 2px margin on each side is taken from the bar's thickness, hence the 4 added: a
        // thumb of 8 needs a bar of 12px.
        css += QStringLiteral("QScrollBar:%1 { background: transparent; border: none; %2: %3; margin: 2px; }\n")
                   .arg(QLatin1StringView(dir), QLatin1StringView(v ? "width" : "height"), px(sb.thickness + 4));
        // The least length keeps the thumb large enough to grab when the content is very long and
        // its share of the bar would shrink to almost nothing.
        css += QStringLiteral("QScrollBar::handle:%1 { background: %2; border-radius: %3; %4: %5; }\n")
                   .arg(QLatin1StringView(dir), rgba(sb.thumb), px(sb.radius),
                        QLatin1StringView(v ? "min-height" : "min-width"), px(sb.minThumb));
        css += QStringLiteral("QScrollBar::handle:%1:hover { background: %2; }\n")
                   .arg(QLatin1StringView(dir), rgba(sb.thumbHover));
        // The line parts are the arrow buttons, which a length of 0 removes so that the thumb can
        // run the full way. The page parts lie before and after the thumb; without a background
        // they leave the bar see-through.
        css += QStringLiteral(
                   "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %2: 0; border: none; background: none; }\n"
                   "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }\n")
                   .arg(QLatin1StringView(dir), QLatin1StringView(v ? "height" : "width"));
    }
    return css;
}

// The arguments go in by number, and %2 is used twice: the border colour also draws the
// separators. ThemedContextMenu asks for this sheet each time it opens a menu.
QString Theme::menuSheet() const {
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 6px; }\n"
                          "QMenu::item { padding: 8px 18px; border-radius: 6px; color: %3; }\n"
                          "QMenu::item:selected { background: %4; }\n"
                          "QMenu::item:disabled { color: %5; }\n"
                          "QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }\n")
        .arg(rgba(menu.background), rgba(menu.border), rgba(menu.text), rgba(menu.selected), rgba(menu.disabled));
}

// The one theme of the program, built at the first call and unchanged after it, so references to
// it stay good for the rest of the run. If that first call came before the application object
// exists, fontDpi() would find no screen and fractional font sizes would be fixed for 96 dpi.
const Theme &theme::current() {
    static const Theme t = [] {
        // Comes before build() so that the fonts are registered by the time the first QFont is
        // made; families() then uses the result to choose its list.
        fonts::registerFonts();
        return build();
    }();
    return t;
}
