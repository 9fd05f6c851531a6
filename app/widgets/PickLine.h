#pragma once
// One picking line of the order detail: pressed anywhere when it can be (a press that ends inside
// it calls `onPress`); it never passes a press on to what lies behind. The keyboard reaches it by Tab
// (Space or Enter press it, a ring shows where the keyboard is); assistive technology sees a check
// box, ticked with its check mark, named by its texts.

#include "AppExport.h"

#include <QWidget>

#include <functional>

class APP_EXPORT PickLine final : public QWidget {
    Q_OBJECT
public:
    PickLine(bool pressable, std::function<void()> onPress, QWidget *parent = nullptr);

    bool pressable() const { return _pressable; }
    // As a press of the mouse, the keyboard's or assistive technology's.
    void press();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    std::function<void()> _onPress;
    bool _pressable = false;
};
