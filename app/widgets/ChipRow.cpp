/*
 * Places child widgets from left to right and wraps them at the row's width, without a QLayout.
 * _place() does both the measuring and the moving, so the height reported to the parent layout
 * matches what is shown. Any change to the chips or their sizes must end in relayout().
 */
#include "ChipRow.h"

ChipRow::ChipRow(int spacing, QWidget *parent) : QWidget(parent), _spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipRow::add(QWidget *chip) {
    chip->setParent(this);
    _chips << chip;
    relayout();
}

void ChipRow::relayout() {
    updateGeometry();
    // Places them directly, since an unchanged width may bring no resize event.
    _place(width(), true);
}

bool ChipRow::remake(const QStringList &keys, const std::function<QWidget *(qsizetype)> &make) {
    // _keys holds no list before the first call, so that call makes the chips even for an empty
    // list.
    if (_keys == keys)
        return false;
    _keys = keys;
    for (QWidget *chip : std::as_const(_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    _chips.clear();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        QWidget *chip = make(k);
        chip->setParent(this);
        // setParent() hides a widget, so each new chip has to be shown again.
        chip->show();
        _chips << chip;
    }
    relayout();
    return true;
}

int ChipRow::_place(int width, bool move) const {
    int x = 0, y = 0, lineHeight = 0;
    for (QWidget *chip : _chips) {
        const QSize size = chip->sizeHint();
        // In a width of 100 with a spacing of 8, three chips of 40 stand at 0, 48 and, as 96 + 40
        // is too much, at 0 on the next line. The test for x > 0 keeps a chip wider than the row
        // from leaving an empty line above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + _spacing;
            lineHeight = 0;
        }
        if (move)
            chip->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + _spacing;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight;
}

int ChipRow::heightForWidth(int width) const { return _place(width, false); }

QSize ChipRow::sizeHint() const {
    int width = 0;
    for (QWidget *chip : _chips)
        width += chip->sizeHint().width() + (width ? _spacing : 0);
    // At this width all the chips fit on one line, so the height is that of the tallest.
    return {width, heightForWidth(width)};
}

QSize ChipRow::minimumSizeHint() const {
    int widest = 0;
    for (QWidget *chip : _chips)
        widest = qMax(widest, chip->sizeHint().width());
    return {widest, heightForWidth(widest)};
}

void ChipRow::resizeEvent(QResizeEvent *) { _place(width(), true); }
