/*
 * Sizes, centres and raises the main window and keeps it within the usable part of its screen. The
 * manager reaches the window through window(), which throws once it is gone.
 * centerOnCursorScreen() shrinks the window to the screen under the pointer, centres it and, the
 * first time, hands it to a ScreenFit, which watches its events and fits it again after it is
 * shown or changes screen. Both share fittedSize() and choose a screen alike: the one holding the
 * point, else the primary, else the first. The size and minimum size should be set before
 * centring, which reads both.
 */
#include "QtWindowManager.h"

#include <QEvent>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using platform::ServiceFailure;

QtWindowManager::QtWindowManager(QMainWindow *window, std::shared_ptr<platform::ScreenInfo> screens)
    : _window(window), _screens(std::move(screens)) {}

QMainWindow &QtWindowManager::window() {
    if (!_window)
        throw ServiceFailure(QStringLiteral("the main window is gone"));
    return *_window;
}

// Creates nothing; it only throws if the window is already gone.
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
    // Clears just the one bit, so a window that was minimised while maximised comes back
    // maximised.
    w.setWindowState(w.windowState() & ~state);
}

void QtWindowManager::leaveFullScreen() { clearState(Qt::WindowFullScreen); }
void QtWindowManager::unmaximize() { clearState(Qt::WindowMaximized); }
void QtWindowManager::restore() { clearState(Qt::WindowMinimized); }

void QtWindowManager::setSize(QSize size) {
    // QSize counts 0 x 0 as valid; a negative side, as in a default QSize(), throws.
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
    // On an area of 1920 x 1040 at 0,0 a window of 1280 x 820 goes to 320,110. One 1400 wide on a
    // width of 1366 would start at -17 and is put at 0, so that its left edge and title bar stay
    // reachable.
    return {std::max(x, area.x()), std::max(y, area.y())};
}

QSize QtWindowManager::fittedSize(QSize wanted, QSize minimum, QSize area, QMargins frame) {
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    // The minimum comes last and so wins over the room. An area of 1366 x 728 with the typical
    // frame leaves 1358 x 692, so 1280 x 820 becomes 1280 x 692; with a minimum height of 700 it
    // becomes 1280 x 700 and sticks out.
    return wanted.boundedTo(room).expandedTo(minimum);
}

void QtWindowManager::centerOnCursorScreen() {
    QMainWindow &w = window();
    if (!_screens)
        throw ServiceFailure(QStringLiteral("no screen information"));
    const QList<platform::ScreenArea> screens = _screens->screens();
    const QPoint cursor = _screens->cursor();
    // The frame with the title bar once shown; before that a typical one.
    const QMargins frame = w.isVisible() ? QMargins(w.geometry().left() - w.frameGeometry().left(),
                                                    w.geometry().top() - w.frameGeometry().top(),
                                                    w.frameGeometry().right() - w.geometry().right(),
                                                    w.frameGeometry().bottom() - w.geometry().bottom())
                                         : typicalFrame;
    // The screen that will hold it: the window is made no larger than its visible area can hold.
    const QPoint probe = centredPosition(screens, cursor, QSize(1, 1));
    // The probe lies in the middle of the area that centredPosition() chose, so the area
    // containing it tells which screen that was.
    for (const platform::ScreenArea &s : screens)
        if ((s.visible.isValid() ? s.visible : s.frame).contains(probe)) {
            const QSize fitted =
                fittedSize(w.size(), w.minimumSize(), (s.visible.isValid() ? s.visible : s.frame).size(), frame);
            if (fitted != w.size())
                w.resize(fitted);
            break;
        }
    // Read again, since the window may just have shrunk: 1280 x 692 with the typical frame gives
    // 1288 x 728.
    const QSize size = w.size().grownBy(frame);
    // Positioned by its frame's corner, which centres the frame on the area.
    w.move(centredPosition(screens, cursor, size));
    _followScreens();
}

void QtWindowManager::_followScreens() {
    // Centring may be called many times, but a second ScreenFit would fit the window twice for
    // each event.
    if (std::exchange(_following, true))
        return;
    // Owned by the window as its child object, so it goes away with the window whose plain pointer
    // it holds.
    new ScreenFit(&window(), _screens);
}

// ---------------------------------------------------------------- keeping it on its screen

ScreenFit::ScreenFit(QWidget *window, std::shared_ptr<platform::ScreenInfo> screens)
    : QObject(window), _window(window), _screens(std::move(screens)) {
    window->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Its window exists by now: a change of screen fits it to the new one.
        if (!std::exchange(_shown, true))
            if (QWindow *handle = _window->windowHandle())
                connect(handle, &QWindow::screenChanged, this, [this] { fit(); });
        // The filter runs before the window has handled the event, so the fit waits for the next
        // turn of the event loop. With this as its context, a waiting fit is dropped if the object
        // goes first.
        QTimer::singleShot(0, this, [this] { fit(); });
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager puts its frame on after the window is shown: fitted again once the
        // frame is known (its first few changes), then left to the owner.
        if (_shown && _fitsAfterShow < 8) {
            // Moves and resizes made by fit() come back here and count too, so the limit also ends
            // a tug of war with a window manager that undoes them. The count is never reset: a
            // later show is fitted once, by the case above.
            ++_fitsAfterShow;
            QTimer::singleShot(0, this, [this] { fit(); });
        }
        break;
    default:
        break;
    }
    // The event is only watched; returning true would keep it from the window.
    return false;
}

void ScreenFit::fit() {
    QWidget &w = *_window;
    if (!w.isVisible() || (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect frame = w.frameGeometry();
    QList<platform::ScreenArea> screens;
    try {
        // Runs from the event loop, where an exception must not unwind into Qt.
        screens = _screens->screens();
    } catch (const std::exception &) {
        return; // no screen information: left where it is
    }
    if (screens.isEmpty())
        return;
    auto holder = std::find_if(screens.cbegin(), screens.cend(),
                               [&frame](const platform::ScreenArea &s) { return s.frame.contains(frame.center()); });
    if (holder == screens.cend())
        holder =
            std::find_if(screens.cbegin(), screens.cend(), [](const platform::ScreenArea &s) { return s.primary; });
    if (holder == screens.cend())
        holder = screens.cbegin();
    const QRect area = holder->visible.isValid() ? holder->visible : holder->frame;
    // A window that already lies inside is not touched, so the owner's placing of it stays.
    if (area.contains(frame))
        return;
    const QMargins margins(w.geometry().left() - frame.left(), w.geometry().top() - frame.top(),
                           frame.right() - w.geometry().right(), frame.bottom() - w.geometry().bottom());
    const QSize fitted = QtWindowManager::fittedSize(w.size(), w.minimumSize(), area.size(), margins);
    if (fitted != w.size())
        w.resize(fitted);
    const QSize outer = fitted.grownBy(margins);
    // Inside the area, the title bar first: where it cannot hold the window, its top edge.
    const int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    // bottom() is the last row inside, hence the + 1. With an area 728 high at 0 and an outer
    // height of 600 the limit is 128, so a frame at 200 moves up to 128. An outer height of 800
    // gives -72, which max() lifts to 0: std::clamp needs its bounds in order.
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != frame.topLeft())
        w.move(x, y);
}

void QtWindowManager::setMinimumSize(QSize size) { window().setMinimumSize(size); }

void QtWindowManager::setBackgroundColor(quint32 argb) {
    QMainWindow &w = window();
    QPalette palette = w.palette();
    // The top byte is the alpha, which fromRgba() keeps and fromRgb() would ignore.
    palette.setColor(QPalette::Window, QColor::fromRgba(argb));
    w.setPalette(palette);
    w.setAutoFillBackground(true);
}

void QtWindowManager::setTitle(const QString &title) { window().setWindowTitle(title); }

void QtWindowManager::show() {
    QMainWindow &w = window();
    // show() alone would leave a minimised window minimised; the other state bits, such as
    // maximised, are kept.
    if (w.isMinimized())
        w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w.show();
    w.raise();
}

void QtWindowManager::focus() {
    QMainWindow &w = window();
    // Bring to front: raised above the other windows and made the active one.
    w.raise();
    // Neither call makes a hidden window visible, so show() has to come first for one.
    w.activateWindow();
}
