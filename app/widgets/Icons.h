#pragma once
// The app's own icons, drawn with painter paths on a 24-unit grid: outlined with round ends, and a
// filled form for the selected entries of the rail.

#include "AppExport.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

enum class Icon {
    store,
    orders,
    ordersOn,
    stats,
    statsOn,
    products,
    productsOn,
    settings,
    settingsOn,
    volume,
    volumeOff,
    bell,
    keyboard,
    wifiOff,
    download,
    errorOutline,
    basket,
    phone,
    pin,
    plusCircle,
    checkCircle, // filled, with the check cut out
    cancelCircle,
    check, // the tick of a check box
    plus,
    minus,
    navigate,
    scooter,
    close,
    search,
    image,    // a picture: the place of a product photo
    logout,   // a door with an arrow leaving it
    speaking, // a person with sound waves
    printer,  // a printer with a sheet coming out
};

namespace icons {

// The icon in `color`, `size` logical pixels square, for a screen of pixel ratio `dpr`.
APP_EXPORT QPixmap pixmap(Icon icon, int size, const QColor &color, qreal dpr = 1.0);

} // namespace icons

// Shows one icon in one colour.
class APP_EXPORT IconView final : public QWidget {
    Q_OBJECT
public:
    IconView(Icon icon, int size, const QColor &color, QWidget *parent = nullptr);

    void setIcon(Icon icon);
    void setColor(const QColor &color);
    Icon icon() const { return _icon; }
    QColor color() const { return _color; }

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon _icon;
    int _size;
    QColor _color;
};
