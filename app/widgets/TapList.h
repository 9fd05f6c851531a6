#pragma once
// A list of cards painted by a delegate, tapped rather than selected: it scrolls by pixels, keeps no
// selection or keyboard focus of its own, tracks the pointer for the cards' hover and press feedback
// and reports a press released on the card it began on. The delegate asks `pressedRow` for the press
// feedback. The orders list and the month column of the statistics are such lists.
//
// A card may have parts that take a press each (the products list: the price, the stock switch,
// the buttons): such a list says which part lies under a point (`partAt`); a press then counts only
// on a part, a tap is a press released on the part it began on (`tappedPart`), and the delegate
// asks `pressedPart`, `hoveredRow` and `hoveredPart` for the parts' feedback.
//
// Within reach: assistive technology sees the list, a list item per card (its row's text, and
// whether it is the chosen one) and, as the item's children, the parts the list describes
// (`partsOf`: a check box with its state, an editable text with its value, a button), each of which
// it can press. A list that `takesKeyboard` is reached by Tab: ↑/↓ move the current card, ←/→ its
// current part, Space and Enter press it as a tap does; the delegate rings it (`focusedPart`).

#include "AppExport.h"

#include <QAccessible>
#include <QListView>
#include <QMargins>

#include <optional>
#include <utility>

class APP_EXPORT TapList : public QListView {
    Q_OBJECT
public:
    // `padding`: left and right, the cards' inset from the view's sides; top and bottom, the space
    // before the first card and after the last. `gapBelow`: the space under each card, which is not
    // part of it. A list that is not `tappable` only scrolls.
    TapList(const QMargins &padding, int gapBelow, const QColor &ground, bool tappable, QWidget *parent = nullptr);

    // The row under a pressed mouse button, and the part of its card the press began on.
    const QPersistentModelIndex &pressedRow() const { return _pressed; }
    int pressedPart() const { return _pressedPart; }
    // The row under the pointer, and the part of its card.
    const QPersistentModelIndex &hoveredRow() const { return _hovered; }
    int hoveredPart() const { return _hoveredPart; }
    // The row whose card (not the space around it) holds `p`, in the viewport's coordinates.
    QModelIndex cardAt(const QPoint &p) const;
    // After the rows were reset: lays them out again, keeping the scroll position or going back to
    // the top.
    void relayout(bool toTop = false);

    // A part of a card as the keyboard and assistive technology reach it.
    struct PartInfo {
        int part = 0; // as partAt gives it
        QAccessible::Role role = QAccessible::Button;
        QString name;
        QString value;               // an editable text's text
        std::optional<bool> checked; // a check box's state
        QRect rect;                  // in the viewport's coordinates
    };
    // The parts of the card of `index` that take a press, in the order the keyboard walks them; none
    // for a card that is pressed as a whole.
    virtual QList<PartInfo> partsOf(const QModelIndex &index) const;
    // The card of `index` is the chosen one (the order shown beside the list).
    virtual bool isChosen(const QModelIndex &index) const;
    // Presses `part` (0: the card) of the card of `index`, as a tap on it would.
    void press(const QModelIndex &index, int part);

    // The keyboard: reached by Tab, it moves through the cards and their parts.
    void setTakesKeyboard(bool on);
    // The card and the part (an index into `partsOf`) that the keyboard is on.
    const QPersistentModelIndex &currentRow() const { return _current; }
    int currentPartIndex() const { return _currentPart; }
    // The part of the card of `index` the delegate rings: while the list holds the keyboard, the
    // current one; 0 for none, -1 for the card as a whole.
    int focusedPart(const QModelIndex &index) const;

Q_SIGNALS:
    void tappedRow(const QModelIndex &index);
    // A tap on part `part` of the card of `index` (1 for a card of one part).
    void tappedPart(const QModelIndex &index, int part);

protected:
    // The part of the card of `index` that holds `p`, in the viewport's coordinates (`p` lies on
    // that card): 0 for none. A card is one part, 1, unless the list says otherwise.
    virtual int partAt(const QModelIndex &index, const QPoint &p) const;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // The row and the part under `p`.
    std::pair<QModelIndex, int> _partUnder(const QPoint &p) const;
    // Moves the keyboard to the card in row `row` (held at the ends) and its `part`-th part.
    void _moveTo(int row, int part);
    // Tells assistive technology where the keyboard is.
    void _tellFocus();

    QMargins _padding;
    int _gapBelow;
    bool _tappable;
    QPersistentModelIndex _pressed;
    int _pressedPart = 0;
    QPersistentModelIndex _hovered;
    int _hoveredPart = 0;
    bool _takesKeyboard = false;
    QPersistentModelIndex _current;
    int _currentPart = 0;
};
