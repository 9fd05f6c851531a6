/*
 * Presents a TapList to assistive technology as a tree: the list, its cards, and the parts of each
 * card. Qt asks the installed factory for a ListAccessible, which makes ItemAccessible objects on
 * demand and keeps their ids by row and part. An item stores just those two numbers and looks up
 * everything else in the live list at each question, so changed data needs no copying, while a
 * change of rows makes the stored numbers meaningless and drops all items. Changes travel the
 * other way as events: dataChanged leads to name, value and state events, and focusMoved reports
 * the keyboard's place.
 */
#include "TapListAccessible.h"

#include "TapList.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

QString pressName() { return QAccessibleActionInterface::pressAction(); }
QString toggleName() { return QAccessibleActionInterface::toggleAction(); }

class ListAccessible;

// A card of the list, or (`part` ≥ 0) one of its parts, found by its row. A part that is an
// editable text (a price) is read as a text: its value, without a cursor or a selection.
class ItemAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTextInterface {
public:
    ItemAccessible(ListAccessible *owner, TapList *list, int row, int part)
        : _owner(owner), _list(list), _row(row), _part(part) {}

    // A card is valid while its row still exists in the model; a part also needs the card's
    // current part list to reach its number.
    bool isValid() const override { return _list && _index().isValid() && (_part < 0 || _info().has_value()); }
    // Items have no QObject behind them, which is why ListAccessible::item() registers each one to
    // give it an id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _list ? _list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    // The tree ends at the parts: a part answers 0.
    int childCount() const override { return _part < 0 && _list ? int(_list->partsOf(_index()).size()) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QString text(QAccessible::Text t) const override {
        if (!_list)
            return {};
        // A card has a name and nothing else; its value comes back empty.
        if (_part < 0)
            return t == QAccessible::Name ? _index().data(Qt::AccessibleTextRole).toString() : QString();
        const auto info = _info();
        if (!info)
            return {};
        if (t == QAccessible::Name)
            return info->name;
        if (t == QAccessible::Value)
            return info->value;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!_list)
            return {};
        // Both rectangles are taken as viewport coordinates and moved to the screen together; a
        // part that is gone yields the default rectangle.
        QRect r = _part < 0 ? _list->visualRect(_index()) : _info().value_or(TapList::PartInfo{}).rect;
        return QRect(_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return _part < 0 ? QAccessible::ListItem : _info().value_or(TapList::PartInfo{}).role;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!_list)
            return s;
        const QModelIndex index = _index();
        s.focusable = _list->focusPolicy() != Qt::NoFocus;
        const bool current = _list->hasFocus() && _list->currentRow() == index;
        if (_part < 0) {
            s.selectable = true;
            s.selected = _list->isChosen(index);
            // A card with parts leaves the focus to its current part, so that the card and the
            // part do not both claim it.
            s.focused = current && _list->partsOf(index).isEmpty();
        } else {
            const auto info = _info();
            s.focused = current && _list->currentPartIndex() == _part;
            // `checked` is optional: no value means the part cannot be checked at all, while a
            // value of false means a check box that is off.
            if (info && info->checked) {
                s.checkable = true;
                s.checked = *info->checked;
            }
            s.editable = info && info->role == QAccessible::EditableText;
        }
        const QRect area = _list->viewport()->rect();
        // A part is judged by its whole card's rectangle. In a viewport 400 high, a card from 390
        // to 490 still counts as visible, and so do its parts, even one lying at 450.
        s.invisible = !area.intersects(_list->visualRect(index));
        s.offscreen = s.invisible;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        // The text interface is handed out for editable parts alone; a card or a button gets null
        // here, although the class implements it.
        if (t == QAccessible::TextInterface && role() == QAccessible::EditableText)
            return static_cast<QAccessibleTextInterface *>(this);
        return nullptr;
    }

    // The text: the value, read only.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // `end` is exclusive while mid() wants a length: for the value "12000", text(1, 3) takes 2
    // characters and gives "20".
    QString text(int start, int end) const override { return text(QAccessible::Value).mid(start, end - start); }
    int characterCount() const override { return int(text(QAccessible::Value).size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    // Reports the whole value as one run without attributes, whatever offset was asked for.
    QString attributes(int, int *start, int *end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    QStringList actionNames() const override {
        // A checkable part offers both names, toggle first; doAction() treats the two alike.
        if (_part >= 0 && _info().value_or(TapList::PartInfo{}).checked)
            return {toggleName(), pressName()};
        return {pressName()};
    }
    void doAction(const QString &name) override {
        if (!_list || (name != pressName() && name != toggleName()))
            return;
        const QModelIndex index = _index();
        // press() gets the `part` stored in the PartInfo, not this item's place in the list of
        // parts. A card is pressed as part 0.
        _list->press(index, _part < 0 ? 0 : _info().value_or(TapList::PartInfo{}).part);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int row() const { return _row; }
    int part() const { return _part; }

private:
    // Built anew from the row at each call, so it must not outlive a change of rows; without a
    // list or a model it is invalid.
    QModelIndex _index() const {
        QAbstractItemModel *m = _list ? _list->model() : nullptr;
        return m ? m->index(_row, 0, _list->rootIndex()) : QModelIndex();
    }
    // Fetches the card's parts each time, as their number and state may differ from the last call.
    // Empty for a card, and for a part past the end of the list.
    std::optional<TapList::PartInfo> _info() const {
        if (!_list || _part < 0)
            return std::nullopt;
        const QList<TapList::PartInfo> parts = _list->partsOf(_index());
        if (_part >= parts.size())
            return std::nullopt;
        return parts[_part];
    }

    // A plain pointer: the owner deletes its items in its destructor, so they do not outlive it.
    ListAccessible *_owner;
    // Turns null when the widget is destroyed, which is why the methods test it before use.
    QPointer<TapList> _list;
    int _row;
    int _part; // -1: the card
};

// The list itself: its cards are its children.
class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(TapList *list) : QAccessibleWidget(list, QAccessible::List), _list(list) {
        // The items speak of rows by their place: once the rows change they are made anew.
        auto forget = [this] { forgetItems(); };
        if (QAbstractItemModel *m = list->model()) {
            _model = m;
            QObject::connect(m, &QAbstractItemModel::modelReset, list, forget);
            QObject::connect(m, &QAbstractItemModel::rowsInserted, list, forget);
            QObject::connect(m, &QAbstractItemModel::rowsRemoved, list, forget);
            QObject::connect(m, &QAbstractItemModel::layoutChanged, list, forget);
            // Changed data keeps the rows in place, so the items stay and the change is only
            // announced.
            QObject::connect(
                m, &QAbstractItemModel::dataChanged, list,
                [this](const QModelIndex &from, const QModelIndex &to) { rowsChanged(from.row(), to.row()); });
        }
    }
    ~ListAccessible() override { forgetItems(); }

    // The model is held by a QPointer, so a destroyed model leaves a list without children.
    int childCount() const override { return _model ? _model->rowCount(_list->rootIndex()) : 0; }
    QAccessibleInterface *child(int index) const override {
        return index >= 0 && index < childCount() ? item(index, -1) : nullptr;
    }
    // Searches the kept items backwards, from interface to key. A part gives -1 because it is a
    // child of its card, not of the list; so does a card that was never made through item().
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (auto it = _items.cbegin(); it != _items.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key().second < 0 ? it.key().first : -1;
        return -1;
    }
    // Stops at the card; the part under the point is found by asking the card's own childAt().
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint p = _list->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = _list->indexAt(p);
        return at.isValid() ? item(at.row(), -1) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const QPersistentModelIndex &current = _list->currentRow();
        if (!_list->hasFocus() || !current.isValid())
            return nullptr;
        // Goes straight to the part with the focus when the card has parts, in agreement with the
        // `focused` flag in ItemAccessible::state().
        QAccessibleInterface *card = item(current.row(), -1);
        return card->childCount() > 0 ? item(current.row(), _list->currentPartIndex()) : card;
    }

    // The card in `row`, or its `part`-th part, made once and kept until the rows change.
    ItemAccessible *item(int row, int part) const {
        // Row 3 has the key (3, -1) for the card and (3, 0) for its first part.
        const auto key = qMakePair(row, part);
        // The hash holds ids, not pointers: if the interface behind an id has been deleted, the
        // lookup gives null and a new item takes over the key below.
        if (const auto it = _items.constFind(key); it != _items.cend())
            if (auto *found = static_cast<ItemAccessible *>(QAccessible::accessibleInterface(it.value())))
                return found;
        auto *made = new ItemAccessible(const_cast<ListAccessible *>(this), _list, row, part);
        // From here Qt's registry holds the interface; it is freed through its id in
        // forgetItems(), not by a delete here.
        _items.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Deletes the interfaces themselves, so a pointer got earlier from item() must not be used
    // after this.
    void forgetItems() {
        for (const QAccessible::Id id : std::as_const(_items))
            QAccessible::deleteAccessibleInterface(id);
        _items.clear();
    }

    // Rows whose values changed: a part's state (a stock switch turned) is told.
    void rowsChanged(int from, int to) {
        // Goes through the items made so far: one that nobody has asked for has nothing to
        // announce. With rows 2 to 4 changed, key (3, 1) is told and key (5, -1) is skipped.
        for (auto it = _items.cbegin(); it != _items.cend(); ++it) {
            const auto [row, part] = it.key();
            if (row < from || row > to)
                continue;
            QAccessibleInterface *iface = QAccessible::accessibleInterface(it.value());
            if (!iface)
                continue;
            if (part >= 0 && iface->state().checkable) {
                QAccessible::State changed;
                // In this event the flag says which state changed, not its new value; the reader
                // gets that from state().
                changed.checked = true;
                QAccessibleStateChangeEvent event(iface, changed);
                QAccessible::updateAccessibility(&event);
            }
            // A card shows its data through its name, a part through its value, hence the two
            // kinds of event. They are sent without comparing old and new text.
            QAccessibleEvent named(iface, part < 0 ? QAccessible::NameChanged : QAccessible::ValueChanged);
            QAccessible::updateAccessibility(&named);
        }
    }

private:
    TapList *_list;
    QPointer<QAbstractItemModel> _model;
    mutable QHash<QPair<int, int>, QAccessible::Id> _items;
};

// These methods stand below ListAccessible because they call item(), which needs the complete
// class.
QAccessibleInterface *ItemAccessible::parent() const {
    if (!_list)
        return nullptr;
    if (_part >= 0)
        return _owner->item(_row, -1);
    return QAccessible::queryAccessibleInterface(_list.data());
}

QAccessibleInterface *ItemAccessible::child(int index) const {
    return _part < 0 && index >= 0 && index < childCount() ? _owner->item(_row, index) : nullptr;
}

// Anything that is not a part of this very row gives -1: a foreign interface fails the cast, and a
// card's own part number is already -1.
int ItemAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const ItemAccessible *>(child);
    return item && item->row() == _row && _part < 0 ? item->part() : -1;
}

// Compares screen coordinates, as rect() has already mapped them; where parts overlap, the first
// one wins.
QAccessibleInterface *ItemAccessible::childAt(int x, int y) const {
    for (int k = 0; k < childCount(); ++k)
        if (QAccessibleInterface *c = child(k); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}

// Null for a card without parts: there the card itself has the focus, not a child.
QAccessibleInterface *ItemAccessible::focusChild() const {
    if (_part >= 0 || !_list || !_list->hasFocus() || _list->currentRow() != _index())
        return nullptr;
    return childCount() > 0 ? child(_list->currentPartIndex()) : nullptr;
}

QAccessibleInterface *factory(const QString &className, QObject *object) {
    Q_UNUSED(className);
    if (auto *list = qobject_cast<TapList *>(object))
        return new ListAccessible(list);
    // Null lets Qt go on to its other factories for widgets that are not TapLists.
    return nullptr;
}

} // namespace

namespace tapListAccessible {

void install() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(factory);
}

void focusMoved(TapList *list, const QPersistentModelIndex &index, int part) {
    // With no assistive technology listening, it returns before any interface is created.
    if (!QAccessible::isActive() || !index.isValid())
        return;
    // The cast gives null if the list is answered by some other interface, for instance when
    // install() has not run.
    auto *iface = dynamic_cast<ListAccessible *>(QAccessible::queryAccessibleInterface(list));
    if (!iface)
        return;
    ItemAccessible *card = iface->item(index.row(), -1);
    // The same choice as in ListAccessible::focusChild(), so that the event and a later query name
    // the same object. `part` is ignored for a card without parts.
    QAccessibleInterface *target = card->childCount() > 0 ? iface->item(index.row(), part) : card;
    QAccessibleEvent event(target, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace tapListAccessible
