#include "Card.h"

#include <QPainter>
#include <QVBoxLayout>

Card::Card(const theme::OrderDetailStyle &st, QWidget *parent) : QWidget(parent), _st(st) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(st.cardPadding, st.cardPadding, st.cardPadding, st.cardPadding);
    _column->setSpacing(st.lineGap);
}

void Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_st.cardBorder, 1));
    p.setBrush(_st.cardGround);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _st.cardRadius, _st.cardRadius);
}
