#pragma once
// A row of chips that wraps onto further lines when it is narrow.

#include "AppExport.h"

#include <QWidget>

class APP_EXPORT ChipRow final : public QWidget {
    Q_OBJECT
public:
    explicit ChipRow(int spacing, QWidget *parent = nullptr);

    void add(QWidget *chip);
    // Lays the chips out again (after a chip's text changed).
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int _place(int width, bool move) const;

    int _spacing;
    QList<QWidget *> _chips;
};
