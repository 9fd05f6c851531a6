#pragma once
// A small round count in white on red, such as the number of orders to handle on the rail.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class APP_EXPORT Badge final : public QWidget {
    Q_OBJECT
public:
    explicit Badge(const theme::BadgeStyle &look, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const theme::BadgeStyle *_look;
    QString _text;
};
