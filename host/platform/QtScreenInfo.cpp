/*
 * Reports the screens and the pointer as Qt knows them at each call, with nothing cached; without
 * screens the list is empty.
 */
#include "QtScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QList<platform::ScreenArea> QtScreenInfo::screens() {
    QList<platform::ScreenArea> out;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *s : QGuiApplication::screens())
        out << platform::ScreenArea{s->geometry(), s->availableGeometry(), s == primary};
    return out;
}

QPoint QtScreenInfo::cursor() { return QCursor::pos(); }
