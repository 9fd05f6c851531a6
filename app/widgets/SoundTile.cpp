/*
 * Paints the sound state as an icon with one line of text, plus a second line when something is
 * wrong, and wraps that painting in a button. The two flags pick the look, the texts and the
 * height together. Each setter that changes a flag goes through _texts(), which keeps the button's
 * text, fixed height and picture in step.
 */
#include "SoundTile.h"

#include "widgets/FocusRing.h"
#include "widgets/Icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
const QString onText = QStringLiteral("소리 켜짐");
const QString offText = QStringLiteral("소리 꺼짐");
const QString offNote = QStringLiteral("주문을 놓칠 수 있어요");
const QString failsText = QStringLiteral("소리가 안 나요");
const QString failsNote = QStringLiteral("스피커를 확인해 주세요");
} // namespace

void paintSoundTile(QPainter &p, const QRect &box, const theme::SoundTileStyle &st, bool on, bool fails, bool hovered,
                    qreal dpr) {
    // Off wins over failing: with the sound off, the off text and off note are painted whatever
    // `fails` says.
    const bool warns = !on || fails;
    const auto &look = warns ? st.off : st.on;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered ? look.hover : look.ground);
    p.drawRoundedRect(QRectF(box), st.radius, st.radius);

    const QFontMetricsF main(st.font);
    const qreal left = box.left() + st.padding.left();
    const qreal top = box.top() + st.padding.top();
    // Centres the icon on the first text line; an icon taller than the line starts above it, by
    // half the difference.
    p.drawPixmap(QPointF(left, top + (main.height() - st.iconSize) / 2),
                 icons::pixmap(warns ? Icon::volumeOff : Icon::volume, st.iconSize, look.foreground, dpr));
    const qreal x = left + st.iconSize + st.iconGap;
    p.setPen(look.foreground);
    p.setFont(st.font);
    // drawText at a point takes the baseline, so the ascent is added to the line's top.
    p.drawText(QPointF(x, top + main.ascent()), !on ? offText : fails ? failsText : onText);
    if (warns) {
        const QFontMetricsF note(st.noteFont);
        p.setFont(st.noteFont);
        p.drawText(QPointF(x, top + main.height() + st.noteGap + note.ascent()), on ? failsNote : offNote);
    }
    p.restore();
}

SoundTile::SoundTile(const theme::SoundTileStyle &st, QWidget *parent) : QAbstractButton(parent), _st(&st) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // by Tab; Space switches the sound
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setOn returns early when nothing changes, so the flag is first turned off to make the call
    // below run _texts() and set the first text and height.
    _on = false;
    setOn(true);
}

void SoundTile::setOn(bool on) {
    if (on == _on)
        return;
    _on = on;
    _texts();
}

void SoundTile::setFails(bool fails) {
    if (fails == _fails)
        return;
    _fails = fails;
    _texts();
}

void SoundTile::_texts() {
    setText(!_on ? offText + QLatin1Char('\n') + offNote : _fails ? failsText + QLatin1Char('\n') + failsNote : onText);
    // The height is fixed, so it must be taken again whenever the note comes or goes.
    setFixedHeight(sizeHint().height());
    update();
}

QSize SoundTile::sizeHint() const {
    int h = _st->padding.top() + _st->padding.bottom() + QFontMetrics(_st->font).height();
    // Must stay the same condition as `warns` in paintSoundTile, or the note is cut off. With
    // paddings of 10 and 10, a 20 pixel main line, a 16 pixel note and a gap of 2, the height goes
    // from 40 to 58.
    if (!_on || _fails)
        h += QFontMetrics(_st->noteFont).height() + _st->noteGap;
    return {_st->width, h};
}

void SoundTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSoundTile(p, rect(), *_st, _on, _fails, underMouse(), devicePixelRatioF());
    focusRing::paint(p, *this, _st->radius);
}
