#pragma once
// A picture that covers a box: scaled evenly until it fills the box both ways, centred, what lies
// beyond the box left to the painter's clip (a thumbnail, a photo's preview, a map).

#include "AppExport.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

APP_EXPORT void paintCover(QPainter &p, const QRectF &box, const QImage &image);
