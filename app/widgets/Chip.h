#pragma once
// A choice chip: a rounded, clickable label in one of its style's tones (chosen, chosen and calling
// for attention, calling for attention, plain). Filters of the orders screen, years of the
// statistics, hours of a sale.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QAbstractButton>

class APP_EXPORT Chip final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { current, currentAccent, accent, plain };

    Chip(const QString &text, const theme::ChipStyle &look, QWidget *parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return _tone; }
    void setLabel(const QString &text); // updates the size too

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::ChipStyle *_look;
    Tone _tone = Tone::plain;
};
