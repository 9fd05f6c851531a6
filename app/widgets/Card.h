#pragma once
// A card: a white ground with a thin border and round corners holding a column of lines (the order
// detail's blocks, the settings' groups of rows). Its padding, spacing, colours and corner radius
// come from its style.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QVBoxLayout;

class APP_EXPORT Card final : public QWidget {
public:
    explicit Card(const theme::CardStyle &st, QWidget *parent = nullptr);

    // The column the card's lines go into.
    QVBoxLayout *column() const { return _column; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::CardStyle &_st;
    QVBoxLayout *_column = nullptr;
};
