#pragma once
// Text pieces in the theme's fonts: plain labels, and a label whose figures all take the same width
// (a clock that does not jiggle as its minutes change).

#include "AppExport.h"

#include <QFont>
#include <QLabel>
#include <QMargins>

#include <array>
#include <limits>

// A QLabel that remembers the heights it gave for the last few widths while its text, font and
// margins stay the same. A wrapping label is asked for its height at the same widths over and over
// by the layouts around it (a dozen times before a screen's first frame), and Qt's label lays its
// text out anew for each question.
class APP_EXPORT TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
    int heightForWidth(int width) const override;

private:
    struct Measured {
        int width = std::numeric_limits<int>::min(); // none yet
        int height = 0;
    };
    // What the heights were measured with.
    mutable QString _text;
    mutable QFont _font;
    mutable QMargins _margins;
    mutable int _indent = 0;
    mutable int _margin = 0;
    mutable bool _wrap = false;
    mutable Qt::TextFormat _format = Qt::AutoText;
    mutable std::array<Measured, 4> _heights{};
    mutable std::size_t _next = 0;
};

namespace ui {

// A label (a TextLabel) with its font and colour; `parent` may be null.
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
