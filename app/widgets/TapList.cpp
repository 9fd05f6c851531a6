#include "TapList.h"

#include "theme/Theme.h"

#include <QMouseEvent>
#include <QScrollBar>

TapList::TapList(const QMargins &padding, int gapBelow, const QColor &ground, bool tappable, QWidget *parent)
    : QListView(parent), _padding(padding), _gapBelow(gapBelow), _tappable(tappable) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    if (tappable) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    setViewportMargins(0, padding.top(), 0, padding.bottom());
    Rada::styleScrollBars(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ground);
    pal.setColor(QPalette::Window, ground);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TapList::relayout(bool toTop) {
    const int scroll = verticalScrollBar()->value();
    doItemsLayout();
    verticalScrollBar()->setValue(toTop ? 0 : scroll);
}

QModelIndex TapList::cardAt(const QPoint &p) const {
    const QModelIndex at = indexAt(p);
    if (!at.isValid())
        return {};
    const QRect card = visualRect(at).adjusted(_padding.left(), 0, -_padding.right(), -_gapBelow);
    return card.contains(p) ? at : QModelIndex();
}

void TapList::mousePressEvent(QMouseEvent *e) {
    if (_tappable && e->button() == Qt::LeftButton) {
        _pressed = cardAt(e->position().toPoint());
        viewport()->update();
    }
    e->accept();
}

void TapList::mouseReleaseEvent(QMouseEvent *e) {
    const QModelIndex at = cardAt(e->position().toPoint());
    const QPersistentModelIndex was = _pressed;
    _pressed = QPersistentModelIndex();
    viewport()->update();
    if (_tappable && e->button() == Qt::LeftButton && was.isValid() && was == at)
        Q_EMIT tappedRow(at);
    e->accept();
}

void TapList::leaveEvent(QEvent *e) {
    viewport()->update();
    QListView::leaveEvent(e);
}
