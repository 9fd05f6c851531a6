#pragma once
// The pixels of a real program's window in the test's X server (see XWindows.h), for tests that link
// Qt Gui: the window as an image, and the colours found in it. Include it after Qt's headers.

#include "XWindows.h"

#include <QImage>
#include <QRect>

namespace xwin {

// The window's pixels as an image.
inline QImage grab(Display *display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return {};
    XImage *x = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x)
        return {};
    QImage image(a.width, a.height, QImage::Format_RGB32);
    for (int row = 0; row < a.height; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int col = 0; col < a.width; ++col)
            line[col] = 0xFF000000u | (XGetPixel(x, col, row) & 0xFFFFFF);
    }
    XDestroyImage(x);
    return image;
}

inline unsigned long rgbAt(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// True when a pixel of `rgb` lies in column x between rows y1 and y2.
inline bool columnHas(const QImage &image, int x, int y1, int y2, unsigned long rgb) {
    for (int y = y1; y <= y2 && y < image.height(); ++y)
        if (rgbAt(image, x, y) == rgb)
            return true;
    return false;
}

// The number of pixels of `rgb` inside `box`.
inline int countIn(const QImage &image, const QRect &box, unsigned long rgb) {
    int n = 0;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += rgbAt(image, x, y) == rgb;
    return n;
}

} // namespace xwin
