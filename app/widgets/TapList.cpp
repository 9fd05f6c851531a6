/*
 * Turns pointer and keyboard input on a list view into taps on cards or on parts of cards. The
 * mouse path finds the card and part under the pointer, remembers them at the press and reports a
 * tap if the release finds the same pair. The keyboard path keeps a current card and an index into
 * partsOf(), and ends in press(). Both emit tappedRow first, then tappedPart. Pressed, hovered and
 * current rows are persistent indexes, so they follow their row when the model moves it and become
 * invalid on a reset.
 */
#include "TapList.h"

#include "TapListAccessible.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

TapList::TapList(const QMargins &padding, int gapBelow, const QColor &ground, bool tappable, QWidget *parent)
    : QListView(parent), _padding(padding), _gapBelow(gapBelow), _tappable(tappable) {
    tapListAccessible::install();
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
    // Only top and bottom become margins of the viewport; the side insets lie inside each item,
    // where cardAt takes them off.
    setViewportMargins(0, padding.top(), 0, padding.bottom());
    theme::styleScrollBars(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ground);
    pal.setColor(QPalette::Window, ground);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TapList::relayout(bool toTop) {
    // Read before the new layout, which may move the scroll bar; setValue then holds the old value
    // within the new range.
    const int scroll = verticalScrollBar()->value();
    doItemsLayout();
    verticalScrollBar()->setValue(toTop ? 0 : scroll);
}

QModelIndex TapList::cardAt(const QPoint &p) const {
    const QModelIndex at = indexAt(p);
    if (!at.isValid())
        return {};
    // The item's rectangle includes the insets and the gap. An item 300 by 80 with side paddings
    // of 16 and a gapBelow of 8 holds a card of 268 by 72; a point in the rest hits nothing.
    const QRect card = visualRect(at).adjusted(_padding.left(), 0, -_padding.right(), -_gapBelow);
    return card.contains(p) ? at : QModelIndex();
}

int TapList::partAt(const QModelIndex &, const QPoint &) const { return 1; }

QList<TapList::PartInfo> TapList::partsOf(const QModelIndex &) const { return {}; }

bool TapList::isChosen(const QModelIndex &) const { return false; }

void TapList::press(const QModelIndex &index, int part) {
    if (!_tappable || !index.isValid())
        return;
    Q_EMIT tappedRow(index);
    // Part 0, the card as a whole, is reported as 1, the number partAt gives an undivided card.
    Q_EMIT tappedPart(index, part == 0 ? 1 : part);
}

void TapList::setTakesKeyboard(bool on) {
    _takesKeyboard = on;
    // By Tab only: a click on a card leaves the keyboard where it was (a search being typed).
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

int TapList::focusedPart(const QModelIndex &index) const {
    if (!hasFocus() || !_current.isValid() || _current != index)
        return 0;
    const QList<PartInfo> parts = partsOf(index);
    if (parts.isEmpty())
        return -1;
    // Translates the index into the part's own number; an index past the end gives the default
    // PartInfo, whose part is 0.
    return parts.value(_currentPart).part;
}

void TapList::_moveTo(int row, int part) {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return;
    const QModelIndex index = model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
    const int parts = int(partsOf(index).size());
    // Copied before _current changes, so that the card losing the ring is repainted as well.
    const QPersistentModelIndex was = _current;
    _current = index;
    // The part index is carried from card to card and held to what the new card has: index 2 on a
    // card with two parts becomes 1.
    _currentPart = parts == 0 ? 0 : std::clamp(part, 0, parts - 1);
    scrollTo(index);
    if (was.isValid())
        update(was);
    update(index);
    _tellFocus();
}

void TapList::_tellFocus() {
    if (!hasFocus() || !_current.isValid())
        return;
    tapListAccessible::focusMoved(this, _current, _currentPart);
}

void TapList::keyPressEvent(QKeyEvent *e) {
    // Keys of the list's own, not those a field laid over a card (the price being typed) passes on.
    if (!_takesKeyboard || !hasFocus()) {
        QListView::keyPressEvent(e);
        return;
    }
    const int row = _current.isValid() ? _current.row() : 0;
    // Cards per page, measured by the first row: a 600 pixel viewport and 80 pixel rows give 7.
    // The inner max guards the division, since sizeHintForRow gives -1 without a model; the outer
    // one makes a page at least one card.
    const int visible = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
    switch (e->key()) {
    case Qt::Key_Up:
        _moveTo(row - 1, _currentPart);
        break;
    case Qt::Key_Down:
        _moveTo(row + 1, _currentPart);
        break;
    case Qt::Key_PageUp:
        _moveTo(row - visible, _currentPart);
        break;
    case Qt::Key_PageDown:
        _moveTo(row + visible, _currentPart);
        break;
    case Qt::Key_Home:
        _moveTo(0, _currentPart);
        break;
    case Qt::Key_End:
        _moveTo(model() ? model()->rowCount(rootIndex()) - 1 : 0, _currentPart);
        break;
    case Qt::Key_Left:
        _moveTo(row, _currentPart - 1);
        break;
    case Qt::Key_Right:
        _moveTo(row, _currentPart + 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (_current.isValid()) {
            const QList<PartInfo> parts = partsOf(_current);
            // press() wants the part's number, not its index in the list.
            press(_current, parts.isEmpty() ? 0 : parts.value(_currentPart).part);
        }
        break;
    default:
        QListView::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TapList::focusInEvent(QFocusEvent *e) {
    QListView::focusInEvent(e);
    if (!_takesKeyboard)
        return;
    // The first time, the keyboard starts on the first card, and _moveTo announces it; on a return
    // to a card that still exists, only the announcement is needed.
    if (!_current.isValid())
        _moveTo(0, 0);
    else
        _tellFocus();
    viewport()->update();
}

void TapList::focusOutEvent(QFocusEvent *e) {
    QListView::focusOutEvent(e);
    // focusedPart depends on hasFocus(), so the ring has to be painted away.
    viewport()->update();
}

// A point on a card but on none of its parts gives an invalid index along with part 0, so callers
// can test the index alone.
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
    // The press is copied and cleared before the signals go out, so a slot that looks at
    // pressedRow() finds no press.
    const QPersistentModelIndex was = _pressed;
    const int wasPart = _pressedPart;
    _pressed = QPersistentModelIndex();
    _pressedPart = 0;
    viewport()->update();
    // Both card and part must match: a press on part 1 released on part 2 of the same card is no
    // tap.
    if (_tappable && e->button() == Qt::LeftButton && was.isValid() && was == at && wasPart == part) {
        if (_takesKeyboard) { // the keyboard follows the pointer's last tap
            _current = at;
            const QList<PartInfo> parts = partsOf(at);
            // _currentPart is a place in the list, not a part number: with parts 3 and 5, a tap on
            // 5 stores 1.
            for (qsizetype k = 0; k < parts.size(); ++k)
                if (parts[k].part == part)
                    _currentPart = int(k);
        }
        Q_EMIT tappedRow(at);
        Q_EMIT tappedPart(at, part);
    }
    e->accept();
}

void TapList::mouseMoveEvent(QMouseEvent *e) {
    if (_tappable) {
        const auto [row, part] = _partUnder(e->position().toPoint());
        // Compared first, so that moving within one part repaints nothing; otherwise the card left
        // and the card entered are both updated.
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
    // No move event arrives once the pointer is outside, so the hover is dropped here.
    _hovered = QPersistentModelIndex();
    _hoveredPart = 0;
    viewport()->update();
    QListView::leaveEvent(e);
}
