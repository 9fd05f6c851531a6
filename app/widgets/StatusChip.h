#pragma once
// The coloured label of an order's status (in every order row and in the head of the order detail),
// and the small tinted labels beside it (`paintTag`). Both are paint functions first, so that a list
// delegate paints them without widgets; the widgets below paint the same.

#include "AppExport.h"
#include "models/Order.h"
#include "theme/Theme.h"

#include <QWidget>

class QPainter;

namespace status {

// The status colour of the table: orange, blue, green, dark grey, red.
APP_EXPORT QColor color(OrderStatus s);
// The chip's label: "새 주문", "담는 중", "배달 중" (pickup: "준비 완료"), "배달 완료" (pickup: "수령 완료"),
// "취소됨".
APP_EXPORT QString label(OrderStatus s, bool pickup);

} // namespace status

// Size of a status chip, and painting one with its top left corner at `at`.
APP_EXPORT QSize statusChipSize(OrderStatus s, bool pickup);
APP_EXPORT void paintStatusChip(QPainter &p, QPointF at, OrderStatus s, bool pickup);

// A tag: `text` in `color` on the same colour at the style's low opacity (7 % on a finished order's
// row, 10 % otherwise), in weight 900 when `strong`, else 800.
struct TagLook {
    QColor color;
    bool strong = false;
    bool finished = false;
};
APP_EXPORT QSize tagSize(const QString &text, const TagLook &look);
APP_EXPORT void paintTag(QPainter &p, QPointF at, const QString &text, const TagLook &look);

class APP_EXPORT StatusChip final : public QWidget {
    Q_OBJECT
public:
    StatusChip(OrderStatus status, bool pickup, QWidget *parent = nullptr);

    void set(OrderStatus status, bool pickup);
    OrderStatus status() const { return _status; }
    bool pickup() const { return _pickup; }
    QString text() const { return status::label(_status, _pickup); }

    QSize sizeHint() const override { return statusChipSize(_status, _pickup); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    OrderStatus _status;
    bool _pickup;
};

class APP_EXPORT Tag final : public QWidget {
    Q_OBJECT
public:
    Tag(const QString &text, const TagLook &look, QWidget *parent = nullptr);

    void set(const QString &text, const TagLook &look);
    QString text() const { return _text; }

    QSize sizeHint() const override { return tagSize(_text, _look); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    TagLook _look;
};
