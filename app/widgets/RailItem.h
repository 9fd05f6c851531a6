#pragma once
// One entry of the rail: icon and label, highlighted while selected, with an optional badge. The
// painting is a function of its own (`paintRailItem`), so that a list delegate can paint the same
// look in a row without a widget.

#include "AppExport.h"
#include "theme/Theme.h"
#include "widgets/Icons.h"

#include <QAbstractButton>
#include <QPointer>

class Badge;
class QPainter;

// Paints one rail entry into `box`: the ground while selected or hovered, the selected entry's mark,
// the icon (its selected form while selected) and the label.
APP_EXPORT void paintRailItem(QPainter &p, const QRect &box, const theme::RailItemStyle &st, bool selected,
                              bool hovered, Icon icon, Icon iconSelected, const QString &label, qreal dpr);

class APP_EXPORT RailItem final : public QAbstractButton {
    Q_OBJECT
public:
    RailItem(Icon icon, Icon iconSelected, const QString &label, const theme::RailItemStyle &st,
             QWidget *parent = nullptr);

    void setSelected(bool on);
    bool selected() const { return _selected; }
    // The badge, drawn at the entry's right edge (the entry takes it as a child).
    void setBadge(Badge *badge);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _placeBadge();

    Icon _icon;
    Icon _iconSelected;
    const theme::RailItemStyle *_st;
    bool _selected = false;
    QPointer<Badge> _badge;
};
