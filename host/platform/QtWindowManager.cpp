#include "QtWindowManager.h"

#include <QMainWindow>
#include <QPalette>

#include <algorithm>

using platform::ServiceFailure;

QtWindowManager::QtWindowManager(QMainWindow *window, std::shared_ptr<platform::ScreenInfo> screens)
    : _window(window), _screens(std::move(screens)) {}

QMainWindow &QtWindowManager::window() {
    if (!_window)
        throw ServiceFailure(QStringLiteral("the main window is gone"));
    return *_window;
}

void QtWindowManager::ensureInitialized() { window(); }

void QtWindowManager::setTitleBarNormal() {
    QMainWindow &w = window();
    const Qt::WindowFlags normal = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    if (w.windowFlags() == normal)
        return;
    const bool visible = w.isVisible();
    w.setWindowFlags(normal);
    if (visible) // changing the flags hides a shown window
        w.show();
}

bool QtWindowManager::isFullScreen() { return window().isFullScreen(); }
bool QtWindowManager::isMaximized() { return window().isMaximized(); }
bool QtWindowManager::isMinimized() { return window().isMinimized(); }

void QtWindowManager::clearState(Qt::WindowState state) {
    QMainWindow &w = window();
    w.setWindowState(w.windowState() & ~state);
}

void QtWindowManager::leaveFullScreen() { clearState(Qt::WindowFullScreen); }
void QtWindowManager::unmaximize() { clearState(Qt::WindowMaximized); }
void QtWindowManager::restore() { clearState(Qt::WindowMinimized); }

void QtWindowManager::setSize(QSize size) {
    if (!size.isValid())
        throw ServiceFailure(QStringLiteral("window size %1x%2").arg(size.width()).arg(size.height()));
    window().resize(size);
}

QPoint QtWindowManager::centredPosition(const QList<platform::ScreenArea> &screens, QPoint cursor, QSize size) {
    if (screens.isEmpty())
        throw ServiceFailure(QStringLiteral("no screen"));
    auto holder = std::find_if(screens.begin(), screens.end(),
                               [&](const platform::ScreenArea &s) { return s.frame.contains(cursor); });
    if (holder == screens.end())
        holder = std::find_if(screens.begin(), screens.end(), [](const platform::ScreenArea &s) { return s.primary; });
    if (holder == screens.end())
        holder = screens.begin();
    const QRect area = holder->visible.isValid() ? holder->visible : holder->frame;
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int y = area.y() + (area.height() - size.height()) / 2;
    return {std::max(x, area.x()), std::max(y, area.y())};
}

void QtWindowManager::centerOnCursorScreen() {
    QMainWindow &w = window();
    if (!_screens)
        throw ServiceFailure(QStringLiteral("no screen information"));
    // The frame with the title bar once shown; before that the window's own size.
    const QSize size = w.isVisible() ? w.frameGeometry().size() : w.size();
    w.move(centredPosition(_screens->screens(), _screens->cursor(), size));
}

void QtWindowManager::setMinimumSize(QSize size) { window().setMinimumSize(size); }

void QtWindowManager::setBackgroundColor(quint32 argb) {
    QMainWindow &w = window();
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(argb));
    w.setPalette(palette);
    w.setAutoFillBackground(true);
}

void QtWindowManager::setTitle(const QString &title) { window().setWindowTitle(title); }

void QtWindowManager::show() {
    QMainWindow &w = window();
    if (w.isMinimized())
        w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w.show();
    w.raise();
}

void QtWindowManager::focus() {
    QMainWindow &w = window();
    // Bring to front: raised above the other windows and made the active one.
    w.raise();
    w.activateWindow();
}
