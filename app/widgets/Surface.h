#pragma once
// A plain area painted in one colour: bars, panels and the theme's dividers.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class APP_EXPORT Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return _color; }

    // A divider of the theme: a line across (horizontal) or down (vertical).
    static Surface *divider(const theme::DividerStyle &look, Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _color;
};
