#pragma once
// The number field of a settings row: digits right-aligned in bold, the unit after them, in a
// rounded box that turns green while it holds the keyboard. It is filled with the current value
// each time its page is drawn (unless the owner is typing in it). Its value is committed two ways:
// Enter commits always; leaving the field (a click elsewhere) commits only a changed value. A value
// typed and not yet committed can also be taken by the page (`takeTyped`), before another change
// of the page is saved or when the window closes: controls that take no keyboard focus (pills,
// switches) never make the field lose it.

#include "AppExport.h"
#include "theme/Theme.h"
#include "widgets/FieldFrame.h"

#include <optional>

class QLabel;
class QLineEdit;

class APP_EXPORT NumberField final : public FieldFrame {
    Q_OBJECT
public:
    NumberField(const QString &unit, const theme::NumberFieldStyle &look, QWidget *parent = nullptr);

    // Shows `value` in plain digits and remembers it as the value the field was filled with. A field
    // holding the keyboard with an edit of the owner's not yet committed is left as it is.
    void fill(qint64 value);
    qint64 filledWith() const { return _filled; }

    // The typed text as a number: every character but 0 to 9 dropped; 0 when nothing is left or
    // the digits do not fit.
    static qint64 read(const QString &text);

    // The value typed since the field was filled or last committed, when it differs from the value
    // the field was filled with; taking it counts as its commit (leaving the field afterwards
    // commits nothing more). None when nothing is waiting.
    std::optional<qint64> takeTyped();

Q_SIGNALS:
    void committed(qint64 value);

protected:
    void paintEvent(QPaintEvent *) override;
    void editFocusChanged(QFocusEvent *event) override;

private:
    QLabel *_unit = nullptr;
    qint64 _filled = 0;
};
