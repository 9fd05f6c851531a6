#pragma once
// An on/off switch in the theme's look: a rounded track with a knob that slides to the right and
// grows while on. Checkable; `toggled` reports every change. It takes the keyboard by Tab only.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QAbstractButton>

class QPainter;
class QVariantAnimation;

// Paints a switch into `box` with the knob at `pos` (0 off, 1 on): the widget paints with it, and so
// does a list delegate that draws switches in its rows.
APP_EXPORT void paintSwitch(QPainter &p, const QRectF &box, const theme::SwitchStyle &look, qreal pos, bool enabled);

class APP_EXPORT Switch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const theme::SwitchStyle &look, QWidget *parent = nullptr);

    QSize sizeHint() const override { return _look->size; }

protected:
    void paintEvent(QPaintEvent *) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void _slide();

    const theme::SwitchStyle *_look;
    QVariantAnimation *_motion = nullptr;
    qreal _pos = 0; // 0 off, 1 on
};
