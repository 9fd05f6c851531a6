#pragma once
// The progress indicator: an arc turning on a faint ring, centred in its area. It turns only while
// it is shown.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QVariantAnimation;

class APP_EXPORT Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(const theme::SpinnerStyle &look, QWidget *parent = nullptr);

    bool turning() const;
    QSize sizeHint() const override { return {_look->size, _look->size}; }

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    const theme::SpinnerStyle *_look;
    QVariantAnimation *_turn = nullptr;
    qreal _angle = 0;
};
