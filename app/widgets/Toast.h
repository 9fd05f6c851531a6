#pragma once
// A short message over the bottom of the window, shown for the theme's 4 seconds. A new message
// replaces the one shown. It takes no clicks.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QTimer;

class APP_EXPORT Toast final : public QWidget {
    Q_OBJECT
public:
    // Shows `text` over the window that holds `anywhere`.
    static Toast *show(QWidget *anywhere, const QString &text);
    // The toast of that window while one is shown, else null.
    static Toast *shown(QWidget *anywhere);

    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Toast(const theme::ToastStyle &look, QWidget *window);
    void _place();

    const theme::ToastStyle *_look;
    QString _text;
    QTimer *_timer = nullptr;
};
