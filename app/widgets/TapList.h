#pragma once
// A list of cards painted by a delegate, tapped rather than selected: it scrolls by pixels, keeps no
// selection or keyboard focus of its own, tracks the pointer for the cards' hover and press feedback
// and reports a press released on the card it began on. The delegate asks `pressedRow` for the press
// feedback. The orders list and the month column of the statistics are such lists.

#include "AppExport.h"

#include <QListView>
#include <QMargins>

class APP_EXPORT TapList : public QListView {
    Q_OBJECT
public:
    // `padding`: left and right, the cards' inset from the view's sides; top and bottom, the space
    // before the first card and after the last. `gapBelow`: the space under each card, which is not
    // part of it. A list that is not `tappable` only scrolls.
    TapList(const QMargins &padding, int gapBelow, const QColor &ground, bool tappable, QWidget *parent = nullptr);

    // The row under a pressed mouse button.
    const QPersistentModelIndex &pressedRow() const { return _pressed; }
    // The row whose card (not the space around it) holds `p`, in the viewport's coordinates.
    QModelIndex cardAt(const QPoint &p) const;
    // After the rows were reset: lays them out again, keeping the scroll position or going back to
    // the top.
    void relayout(bool toTop = false);

Q_SIGNALS:
    void tappedRow(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    QMargins _padding;
    int _gapBelow;
    bool _tappable;
    QPersistentModelIndex _pressed;
};
