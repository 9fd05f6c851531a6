/*
 * Draws an image scaled to fill a box and centred on it.
 */
#include "Cover.h"

void paintCover(QPainter &p, const QRectF &box, const QImage &image) {
    // A 400 by 200 image in a 100 by 100 box becomes 200 by 100 and starts 50 left of the box.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QPointF corner(box.x() + (box.width() - scaled.width()) / 2, box.y() + (box.height() - scaled.height()) / 2);
    p.drawImage(QRectF(corner, scaled), image);
}
