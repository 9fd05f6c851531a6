#pragma once
// A white card with a thin border holding a column of lines (the order detail's blocks). Its
// padding, spacing, colours and corner radius come from the style.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QVBoxLayout;

class APP_EXPORT Card final : public QWidget {
public:
    explicit Card(const theme::OrderDetailStyle &st, QWidget *parent = nullptr);

    // The column the card's lines go into.
    QVBoxLayout *column() const { return _column; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::OrderDetailStyle &_st;
    QVBoxLayout *_column = nullptr;
};
