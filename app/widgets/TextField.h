#pragma once
// A labelled text field in the theme's look: white ground, rounded border that turns brand green
// while focused, and a label that rests inside the field while it is empty and floats onto the
// border while the field is focused or filled. The typing happens in an inner QLineEdit (edit()).

#include "AppExport.h"
#include "theme/Theme.h"
#include "widgets/FieldFrame.h"

class QLineEdit;
class QVariantAnimation;

class APP_EXPORT TextField final : public FieldFrame {
    Q_OBJECT
public:
    TextField(const QString &label, const theme::TextFieldStyle &look, QWidget *parent = nullptr);

    QString label() const { return _label; }
    QString text() const;
    // A unit written after the typed text, at the field's end ("원").
    void setUnit(const QString &unit);
    QString unit() const { return _unit; }
    // An example written in the empty field while its label floats (focused): while the label rests
    // inside the field, in the same place, the example is not drawn.
    void setHint(const QString &hint);
    QString hint() const { return _hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void editFocusChanged(QFocusEvent *) override;

private:
    void _settle(bool animate);
    bool _floating() const;
    int _inset() const;

    QString _label;
    QString _unit;
    QString _hint;
    const theme::TextFieldStyle *_look;
    QVariantAnimation *_lift = nullptr; // 0: label resting inside, 1: label on the border
    qreal _liftValue = 0;
};
