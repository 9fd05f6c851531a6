#pragma once
// Window management over the main window: the window options of start-up, show, focus and bring
// to front. Centring uses the screen information service, so it follows the screen that holds the
// mouse pointer. Every call throws platform::ServiceFailure once the window is gone.

#include "platform/Platform.h"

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

private:
    QMainWindow &window();
    void clearState(Qt::WindowState state);

    QPointer<QMainWindow> _window;
    std::shared_ptr<platform::ScreenInfo> _screens;
};
