#pragma once
// A search field in the theme's look: a rounded box with a search icon in front, the typed text with
// its hint, and a clear button at its end while there is text. The typing happens in an inner
// QLineEdit (edit()); `textChanged` of that edit follows every change.

#include "AppExport.h"
#include "theme/Theme.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

class APP_EXPORT SearchField final : public QWidget {
    Q_OBJECT
public:
    SearchField(const QString &hint, const theme::SearchFieldStyle &look, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const;
    // The clear button (shown only while there is text).
    QWidget *clearButton() const { return _clear; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const theme::SearchFieldStyle *_look;
    QLineEdit *_edit = nullptr;
    QWidget *_clear = nullptr;
};
