#include "SoundTile.h"

#include "widgets/Icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
const QString onText = QStringLiteral("소리 켜짐");
const QString offText = QStringLiteral("소리 꺼짐");
const QString offNote = QStringLiteral("주문을 놓칠 수 있어요");
} // namespace

void paintSoundTile(QPainter &p, const QRect &box, const theme::SoundTileStyle &st, bool on, bool hovered, qreal dpr) {
    const auto &look = on ? st.on : st.off;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered ? look.hover : look.ground);
    p.drawRoundedRect(QRectF(box), st.radius, st.radius);

    const QFontMetricsF main(st.font);
    const qreal left = box.left() + st.padding.left();
    const qreal top = box.top() + st.padding.top();
    p.drawPixmap(QPointF(left, top + (main.height() - st.iconSize) / 2),
                 icons::pixmap(on ? Icon::volume : Icon::volumeOff, st.iconSize, look.foreground, dpr));
    const qreal x = left + st.iconSize + st.iconGap;
    p.setPen(look.foreground);
    p.setFont(st.font);
    p.drawText(QPointF(x, top + main.ascent()), on ? onText : offText);
    if (!on) {
        const QFontMetricsF note(st.noteFont);
        p.setFont(st.noteFont);
        p.drawText(QPointF(x, top + main.height() + st.noteGap + note.ascent()), offNote);
    }
    p.restore();
}

SoundTile::SoundTile(const theme::SoundTileStyle &st, QWidget *parent) : QAbstractButton(parent), _st(&st) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _on = false;
    setOn(true);
}

void SoundTile::setOn(bool on) {
    if (on == _on)
        return;
    _on = on;
    setText(on ? onText : offText + QLatin1Char('\n') + offNote);
    setFixedHeight(sizeHint().height());
    update();
}

QSize SoundTile::sizeHint() const {
    int h = _st->padding.top() + _st->padding.bottom() + QFontMetrics(_st->font).height();
    if (!_on)
        h += QFontMetrics(_st->noteFont).height() + _st->noteGap;
    return {_st->width, h};
}

void SoundTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSoundTile(p, rect(), *_st, _on, underMouse(), devicePixelRatioF());
}
