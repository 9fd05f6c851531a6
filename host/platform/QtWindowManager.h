#pragma once
// Window management over the main window: the window options of start-up, show, focus and bring
// to front. Centring uses the screen information service, so it follows the screen that holds the
// mouse pointer. Every call throws platform::ServiceFailure once the window is gone.
//
// The window fits the screen: centred, it is made smaller where the screen's visible area (without
// panels and docks) cannot hold it with its title bar (a 1366 × 768 laptop cannot hold 1280 × 820),
// never below its minimum size; once the window manager has put its frame on (the frame's size is
// known only then) and whenever the window moves to another screen, it is fitted again.

#include "platform/Platform.h"

#include <QMargins>
#include <QObject>
#include <QPointer>

#include <memory>

class QMainWindow;

class QtWindowManager final : public platform::WindowManager {
public:
    QtWindowManager(QMainWindow *window, std::shared_ptr<platform::ScreenInfo> screens);

    void ensureInitialized() override;
    void setTitleBarNormal() override;
    bool isFullScreen() override;
    void leaveFullScreen() override;
    bool isMaximized() override;
    void unmaximize() override;
    bool isMinimized() override;
    void restore() override;
    void setSize(QSize size) override;
    void centerOnCursorScreen() override;
    void setMinimumSize(QSize size) override;
    void setBackgroundColor(quint32 argb) override;
    void setTitle(const QString &title) override;
    void show() override;
    void focus() override;

    // The top-left corner that centres a window of `size` on the visible area of the screen that
    // holds `cursor` (the primary screen when none does), kept inside that area's top-left edge.
    static QPoint centredPosition(const QList<platform::ScreenArea> &screens, QPoint cursor, QSize size);
    // The size of a window that wants `wanted` on a visible area of `area` with `frame` around it:
    // as wanted where it fits, else as large as fits, never below `minimum`.
    static QSize fittedSize(QSize wanted, QSize minimum, QSize area, QMargins frame);
    // The frame a window manager puts around a window, before it has put it on (then it is known).
    static constexpr QMargins typicalFrame{4, 32, 4, 4};

private:
    QMainWindow &window();
    void clearState(Qt::WindowState state);
    void _followScreens();

    QPointer<QMainWindow> _window;
    std::shared_ptr<platform::ScreenInfo> _screens;
    bool _following = false;
};

// Keeps a window inside its screen's visible area: once its frame is on (after it is first shown)
// and whenever it moves to another screen. A window maximised or full screen is the system's.
class ScreenFit final : public QObject {
    Q_OBJECT
public:
    ScreenFit(QWidget *window, std::shared_ptr<platform::ScreenInfo> screens);
    // Fits the window into the visible area of the screen that holds its middle (the primary one
    // when none does).
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_window;
    std::shared_ptr<platform::ScreenInfo> _screens;
    bool _shown = false;
    int _fitsAfterShow = 0; // frame changes looked at after the first show
};
