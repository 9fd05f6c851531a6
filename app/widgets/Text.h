#pragma once
// Text pieces in the theme's fonts: plain labels, and a label whose figures all take the same width
// (a clock that does not jiggle as its minutes change).

#include "AppExport.h"

#include <QFont>
#include <QLabel>

namespace ui {

// A label with its font and colour; `parent` may be null.
APP_EXPORT QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
APP_EXPORT void setTextColor(QWidget *w, const QColor &color);

} // namespace ui

class APP_EXPORT FigureLabel final : public QWidget {
    Q_OBJECT
public:
    FigureLabel(const QFont &font, const QColor &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }
    void setColor(const QColor &color);
    QColor color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _advance(QChar c) const;

    QFont _font;
    QColor _color;
    QString _text;
    qreal _figure = 0; // the width of the widest figure
};

// One line of text that gives way when space is short: it ends in "…" instead of widening its row.
class APP_EXPORT ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QFont &font, const QColor &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont _font;
    QColor _color;
    QString _text;
};
