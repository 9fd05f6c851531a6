#pragma once
// The check box of a picking line: a rounded square, filled with the style's check colour and a
// white tick while ticked, an outline otherwise. It takes no press (the line does).

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class APP_EXPORT CheckMark final : public QWidget {
    Q_OBJECT
public:
    CheckMark(bool ticked, const theme::OrderDetailStyle &st, QWidget *parent = nullptr);

    bool ticked() const { return _ticked; }
    void setTicked(bool ticked);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::OrderDetailStyle &_st;
    bool _ticked = false;
};
