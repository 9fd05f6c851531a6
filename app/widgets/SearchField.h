#pragma once
// A search field in the theme's look: a rounded box with a search icon in front, the typed text with
// its hint, and a clear button at its end while there is text. The typing happens in an inner
// QLineEdit (edit()); `textChanged` of that edit follows every change.

#include "AppExport.h"
#include "theme/Theme.h"
#include "widgets/FieldFrame.h"

class QLineEdit;
class QToolButton;

class APP_EXPORT SearchField final : public FieldFrame {
    Q_OBJECT
public:
    SearchField(const QString &hint, const theme::SearchFieldStyle &look, QWidget *parent = nullptr);

    QString text() const;
    // The clear button (shown only while there is text).
    QWidget *clearButton() const { return _clear; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    const theme::SearchFieldStyle *_look;
    QWidget *_clear = nullptr;
};
