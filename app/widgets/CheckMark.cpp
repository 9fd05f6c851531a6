/*
 * Paints a tick box and reports its changes on behalf of the picking line around it.
 */
#include "CheckMark.h"

#include "widgets/Accessible.h"
#include "widgets/Icons.h"
#include "widgets/PickLine.h"

#include <QPainter>

CheckMark::CheckMark(bool ticked, const theme::OrderDetailStyle &st, QWidget *parent) : QWidget(parent), _st(st) {
    setFixedSize(st.checkSize, st.checkSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTicked(ticked);
}

void CheckMark::setTicked(bool ticked) {
    // The new value is stored before anyone is told, because the line's accessible state is read
    // back from ticked(). Setting the same value again sends no event.
    const bool changed = std::exchange(_ticked, ticked) != ticked;
    setAccessibleName(ticked ? QStringLiteral("담음") : QStringLiteral("안 담음"));
    update();
    // The line it ticks is the check box assistive technology sees.
    for (QWidget *w = parentWidget(); changed && w; w = w->parentWidget())
        if (qobject_cast<PickLine *>(w)) {
            accessible::checkedChanged(w);
            break;
        }
}

void CheckMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(_st.check);
        p.drawRoundedRect(box, 6, 6);
        // The tick leaves 2 on each side: a mark of 22 gets a pixmap of 18.
        p.drawPixmap(QPoint(2, 2),
                     icons::pixmap(Icon::check, width() - 4, theme::current().onBrand, devicePixelRatioF()));
    } else {
        p.setPen(QPen(_st.checkBorder, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 6, 6);
    }
}
