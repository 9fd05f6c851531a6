/*
 * Gives Qt's accessibility layer its interfaces for several of the app's widgets, and sends it
 * events when their state or text changes. install() registers factory(), which Qt calls when it
 * needs an interface for an object; the widget's type, or the property set by markAlert(), decides
 * the Kind. A Control keeps nothing but that kind and reads the widget each time it is asked. So a
 * widget must change first and call checkedChanged() or nameChanged() afterwards, or a reader
 * asking back would hear the old answer.
 */
#include "Accessible.h"

#include "CheckMark.h"
#include "Chip.h"
#include "PickLine.h"
#include "Switch.h"
#include "Toast.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

const char *const alertProperty = "tolvaneAlert";

// A button-like control with a role and a state of its own, pressed by a click.
class Control final : public QAccessibleWidget {
public:
    enum class Kind { checkBox, radio, pickLine, alert };

    Control(QWidget *w, Kind kind)
        : QAccessibleWidget(w, kind == Kind::radio   ? QAccessible::RadioButton
                               : kind == Kind::alert ? QAccessible::AlertMessage
                                                     : QAccessible::CheckBox),
          _kind(kind) {}

    // The first name that is not empty wins: one set on the widget, then a button's text, then a
    // picking line's labels, then Qt's own choice.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (auto *b = qobject_cast<QAbstractButton *>(widget()); b && !b->text().isEmpty())
            return b->text();
        if (_kind == Kind::pickLine) {
            // The line's texts, in their order: what goes in the bag, its size and how many.
            QStringList parts;
            // isVisibleTo asks whether the label would show if the line did, so a line on a hidden
            // page keeps its name while labels hidden within it drop out. Labels reading "Milk",
            // "" and "2" give "Milk 2".
            for (const QLabel *l : widget()->findChildren<QLabel *>())
                if (!l->text().isEmpty() && l->isVisibleTo(widget()))
                    parts << l->text();
            return parts.join(QStringLiteral(" "));
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The casts below are unchecked: they rely on factory() choosing each kind only after
        // testing the widget's type.
        switch (_kind) {
        case Kind::checkBox: {
            auto *b = static_cast<QAbstractButton *>(widget());
            s.checkable = true;
            s.checked = b->isChecked();
            break;
        }
        case Kind::radio: {
            auto *chip = static_cast<Chip *>(widget());
            s.checkable = true;
            s.checked = chip->tone() == Chip::Tone::current || chip->tone() == Chip::Tone::currentAccent;
            break;
        }
        case Kind::pickLine: {
            auto *line = static_cast<PickLine *>(widget());
            s.checkable = true;
            const CheckMark *mark = line->findChild<CheckMark *>();
            // A line that holds no mark counts as unticked.
            s.checked = mark && mark->ticked();
            s.disabled = !line->pressable();
            break;
        }
        case Kind::alert:
            break;
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        switch (_kind) {
        case Kind::alert:
            break;
        case Kind::radio:
            names << pressAction();
            break;
        case Kind::checkBox:
        case Kind::pickLine:
            names << toggleAction() << pressAction();
            break;
        }
        // And the widget's own (taking the keyboard).
        for (const QString &own : QAccessibleWidget::actionNames())
            if (!names.contains(own))
                names << own;
        return names;
    }
    void doAction(const QString &name) override {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // click() does nothing on a disabled button and otherwise emits the same signals as a
        // mouse click, so the handlers need no second path.
        if (auto *b = qobject_cast<QAbstractButton *>(widget()))
            b->click();
        else if (auto *line = qobject_cast<PickLine *>(widget()))
            line->press();
    }

private:
    Kind _kind;
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    Q_UNUSED(className);
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    // The type tests come before the property, so a chip marked as an alert would still be a radio
    // button. Null leaves the object to Qt's default interface.
    if (qobject_cast<Switch *>(object))
        return new Control(w, Control::Kind::checkBox);
    if (qobject_cast<Chip *>(object))
        return new Control(w, Control::Kind::radio);
    if (qobject_cast<PickLine *>(object))
        return new Control(w, Control::Kind::pickLine);
    if (qobject_cast<Toast *>(object) || object->property(alertProperty).toBool())
        return new Control(w, Control::Kind::alert);
    return nullptr;
}

} // namespace

namespace accessible {

void install() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(factory);
}

void markAlert(QWidget *widget) {
    install();
    // Mark a widget before its interface is first asked for: Qt keeps the interface it was given,
    // and factory() reads the property only when making one.
    widget->setProperty(alertProperty, true);
}

void checkedChanged(QWidget *widget) {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // The bits set here say which states changed, not their new value, so this stays true for an
    // untick as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void nameChanged(QWidget *widget) {
    if (!QAccessible::isActive() || !widget->isVisible())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    // Read out as an alert is when it shows.
    QAccessibleEvent shown(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

} // namespace accessible
