/*
 * Sets up a column layout from the style's padding and spacing, and paints the bordered ground
 * behind it. The style is held by reference and must outlive the card.
 */
#include "Card.h"

#include <QPainter>
#include <QVBoxLayout>

Card::Card(const theme::CardStyle &st, QWidget *parent) : QWidget(parent), _st(st) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(st.padding, st.padding, st.padding, st.padding);
    _column->setSpacing(st.spacing);
}

void Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_st.border, 1));
    p.setBrush(_st.ground);
    // Half a unit inward puts the 1-wide pen on whole pixels, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _st.radius, _st.radius);
}
