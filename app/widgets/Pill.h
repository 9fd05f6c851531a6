#pragma once
// A rounded label with its own ground colour: the watch state in the top bar and similar tags.

#include "AppExport.h"
#include "Theme.h"

#include <QWidget>

class APP_EXPORT Pill final : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const theme::PillStyle &look, QWidget *parent = nullptr);

    void set(const QString &text, const QColor &foreground, const QColor &background);
    QString text() const { return _text; }
    QColor foreground() const { return _fg; }
    QColor background() const { return _bg; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    theme::PillStyle _look;
    QString _text;
    QColor _fg;
    QColor _bg;
};
