// The theme handed to Qt: the application's style, palette and font (theme::apply()), and the look of
// the few Qt controls that the app does not paint itself (line edits, scroll bars, context menus).
// The values all come from the theme (ThemeValues.cpp).

#include "theme/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

namespace {

// What the app-wide style carries: the tool tip's rounded panel, delay and padding, the password
// bullet, scroll bars that stay shown, and no focus frames (focus shows as the controls' own look).
class AppStyle final : public QProxyStyle {
public:
    explicit AppStyle(const theme::TooltipStyle &tip)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), _tip(tip) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return _tip.wakeUpMs;
        case SH_LineEdit_PasswordCharacter:
            return 0x2022; // •
        case SH_ScrollBar_Transient:
            return 0; // the thumb is always shown
        case SH_ToolTip_Mask:
            if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(ret); mask && option) {
                QPainterPath round;
                round.addRoundedRect(QRectF(option->rect), _tip.radius, _tip.radius);
                mask->region = QRegion(round.toFillPolygon().toPolygon());
                return 1;
            }
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, ret);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        if (metric == PM_ToolTipLabelFrameWidth)
            return _tip.padding.top(); // Qt pads a tool tip evenly by this, plus one
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override {
        if (pe == PE_FrameFocusRect)
            return;
        if (pe == PE_PanelTipLabel) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(_tip.background);
            p->drawRoundedRect(QRectF(opt->rect), _tip.radius, _tip.radius);
            p->restore();
            return;
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

private:
    theme::TooltipStyle _tip;
};

} // namespace

void theme::apply() {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || app->property("themeApplied").toBool())
        return; // once per application
    app->setProperty("themeApplied", true);
    const Theme &t = current();
    app->setStyle(new AppStyle(t.tooltip));
    QPalette p = app->style()->standardPalette();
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
        p.setColor(group, QPalette::Link, t.link);
        p.setColor(group, QPalette::Mid, t.border);
        p.setColor(group, QPalette::Light, t.surface);
        p.setColor(group, QPalette::BrightText, t.error);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, t.background);
    p.setColor(QPalette::Disabled, QPalette::Base, t.background);
    p.setColor(QPalette::Disabled, QPalette::Text, t.hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.hint);
    app->setPalette(p);
    app->setFont(t.baseFont);
    // Widgets made before the theme (the host's window) take its font now: Qt tells the widgets of a
    // new application font only once its event loop runs, and the screens are made before.
    for (QWidget *w : QApplication::allWidgets()) {
        QEvent changed(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(w, &changed);
    }
    QToolTip::setPalette(p);
    QToolTip::setFont(t.tooltip.font);
}

namespace {

// Opens a line edit's own context menu in the theme's look, as the line edit itself would open it.
class ThemedContextMenu final : public QObject {
public:
    explicit ThemedContextMenu(QLineEdit *edit) : QObject(edit) { edit->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto *edit = static_cast<QLineEdit *>(watched);
        if (QMenu *menu = edit->createStandardContextMenu()) {
            menu->setStyleSheet(theme::current().menuSheet());
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        }
        return true;
    }
};

} // namespace

void theme::styleLineEdit(QLineEdit *edit) {
    // With a palette instead of a style sheet: a sheet is parsed for each edit and puts the edit
    // and its painting under Qt's style-sheet style.
    const Theme &t = current();
    edit->setFrame(false); // without a frame the style paints no panel either
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, t.textField.selection);
    pal.setColor(QPalette::HighlightedText, t.textField.text);
    edit->setPalette(pal);
    new ThemedContextMenu(edit);
}

void theme::styleScrollBars(QAbstractScrollArea *area) {
    // A bar takes its sheet once it has something to scroll, or at once when it is always shown:
    // a sheet is parsed for each bar and puts it under Qt's style-sheet style, and many bars never
    // show (the sign-in screen's among them). The area shows and lays out its bars only after a
    // range changed (a queued call), so a bar has its look and width before it is shown.
    const auto style = [](QScrollBar *bar) {
        if (bar->styleSheet().isEmpty())
            bar->setStyleSheet(current().scrollBarSheet());
    };
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        const Qt::ScrollBarPolicy policy =
            bar->orientation() == Qt::Vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
        if (policy == Qt::ScrollBarAlwaysOn || bar->maximum() > bar->minimum()) {
            style(bar);
            continue;
        }
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, style](int min, int max) {
            if (max > min)
                style(bar);
        });
    }
}
