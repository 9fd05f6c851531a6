#pragma once
// A rounded label with its own ground colour: the watch state in the top bar and similar tags.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class APP_EXPORT Pill final : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const theme::PillStyle &look, QWidget *parent = nullptr);

    // The text in one of the theme's tones (which must outlive the pill).
    void set(const QString &text, const theme::Tone &tone);
    QString text() const { return _text; }
    QColor foreground() const { return _tone ? _tone->foreground : QColor(); }
    QColor background() const { return _tone ? _tone->background : QColor(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::PillStyle *_look;
    QString _text;
    const theme::Tone *_tone = nullptr;
};
