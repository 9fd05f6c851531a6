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

int TapList::partAt(const QModelIndex &, const QPoint &) const { return 1; }

std::pair<QModelIndex, int> TapList::_partUnder(const QPoint &p) const {
    const QModelIndex at = cardAt(p);
    const int part = at.isValid() ? partAt(at, p) : 0;
    return {part != 0 ? at : QModelIndex(), part};
}

void TapList::mousePressEvent(QMouseEvent *e) {
    if (_tappable && e->button() == Qt::LeftButton) {
        const auto [row, part] = _partUnder(e->position().toPoint());
        _pressed = row;
        _pressedPart = part;
        viewport()->update();
    }
    e->accept();
}

void TapList::mouseReleaseEvent(QMouseEvent *e) {
    const auto [at, part] = _partUnder(e->position().toPoint());
    const QPersistentModelIndex was = _pressed;
    const int wasPart = _pressedPart;
    _pressed = QPersistentModelIndex();
    _pressedPart = 0;
    viewport()->update();
    if (_tappable && e->button() == Qt::LeftButton && was.isValid() && was == at && wasPart == part) {
        Q_EMIT tappedRow(at);
        Q_EMIT tappedPart(at, part);
    }
    e->accept();
}

void TapList::mouseMoveEvent(QMouseEvent *e) {
    if (_tappable) {
        const auto [row, part] = _partUnder(e->position().toPoint());
        if (row != _hovered || part != _hoveredPart) {
            if (_hovered.isValid())
                update(_hovered);
            _hovered = row;
            _hoveredPart = part;
            if (row.isValid())
                update(row);
        }
    }
    QListView::mouseMoveEvent(e);
}

void TapList::leaveEvent(QEvent *e) {
    _hovered = QPersistentModelIndex();
    _hoveredPart = 0;
    viewport()->update();
    QListView::leaveEvent(e);
}
