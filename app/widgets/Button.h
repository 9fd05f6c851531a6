#pragma once
// A push button painted from a ButtonStyle of the theme (filled, outlined, text or a named variant):
// rounded ground, optional border, optional icon before the text, a tint while hovered or pressed
// (no ink splash) and a ring while it has the keyboard focus. It holds a pointer to its style, which
// must outlive it (the theme's styles live as long as the program).

#include "AppExport.h"
#include "theme/Theme.h"
#include "widgets/Icons.h"

#include <QAbstractButton>

#include <optional>

class QPainter;

// How a button is drawn at a moment.
struct ButtonState {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    bool focusRing = false;
};
// The size a button of `look` takes for `text` and `icon`, and painting one into `box`: the button
// widget paints with these, and so does a list delegate that draws buttons in its rows.
APP_EXPORT QSize buttonSize(const theme::ButtonStyle &look, const QString &text, std::optional<Icon> icon);
APP_EXPORT void paintButton(QPainter &p, const QRectF &box, const theme::ButtonStyle &look, const QString &text,
                            std::optional<Icon> icon, ButtonState state, qreal dpr);

class APP_EXPORT Button final : public QAbstractButton {
    Q_OBJECT
public:
    Button(const QString &text, const theme::ButtonStyle &look, QWidget *parent = nullptr);

    void setLook(const theme::ButtonStyle &look);
    const theme::ButtonStyle &look() const { return *_look; }
    void setIconShape(std::optional<Icon> icon);
    std::optional<Icon> iconShape() const { return _icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // A button with an icon only is named for assistive technology by its tool tip.
    bool event(QEvent *e) override;

private:
    const theme::ButtonStyle *_look;
    std::optional<Icon> _icon;
    bool _keyboardFocus = false;
    QString _namedByTip; // the accessible name taken from the tool tip, while it stands
};
