#pragma once
// A rounded box of one colour (the order's request note, the extras to put in the bag).

#include "AppExport.h"
#include "widgets/Surface.h"

class APP_EXPORT Box final : public Surface {
public:
    explicit Box(const QColor &ground, QWidget *parent = nullptr) : Surface(ground, parent) {}

protected:
    void paintEvent(QPaintEvent *) override;
};
