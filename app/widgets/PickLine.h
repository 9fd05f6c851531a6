#pragma once
// One picking line of the order detail: pressed anywhere when it can be (a press that ends inside
// it calls `onPress`); it never passes a press on to what lies behind.

#include "AppExport.h"

#include <QWidget>

#include <functional>

class APP_EXPORT PickLine final : public QWidget {
public:
    PickLine(bool pressable, std::function<void()> onPress, QWidget *parent = nullptr);

    bool pressable() const { return _pressable; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::function<void()> _onPress;
    bool _pressable = false;
};
