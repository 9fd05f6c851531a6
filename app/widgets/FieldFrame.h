#pragma once
// What the program's text fields share: an inner QLineEdit that does the typing (edit()) inside a
// box the field paints itself, in the theme's field frame (the border turns brand green while the
// field holds the keyboard). A press anywhere on the field gives the keyboard to the edit; the
// field is repainted when the edit gains or loses it. TextField, SearchField and NumberField build
// on it and add what they show inside the box.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QFocusEvent;
class QLineEdit;

class APP_EXPORT FieldFrame : public QWidget {
    Q_OBJECT
public:
    QLineEdit *edit() const { return _edit; }

protected:
    // The edit types in `font` and `text`; `hint` colours its placeholder (invalid: the platform's).
    FieldFrame(const theme::FieldFrameStyle &frame, const QFont &font, const QColor &text, const QColor &hint,
               QWidget *parent);

    // Paints the box filling `area` (the border drawn inside it) and gives the box's rectangle, the
    // middle of its border line. `notch` is kept clear of the border (a label sitting on it).
    QRectF paintFrame(QPainter &p, const QRectF &area, const QRect &notch = {}) const;
    // The edit gained or lost the keyboard (after the field asked for a repaint).
    virtual void editFocusChanged(QFocusEvent *) {}

    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const theme::FieldFrameStyle *_frame;
    QLineEdit *_edit;
};
