#pragma once
// What the bodies of the product and sale dialogs share: a column of fields with an error line
// under them, and a form at work. While its request is on its way the form is busy: the dialog
// takes no Escape or press outside, its buttons wait and the working one says so. A failure ends
// the work with its text in the error line, leaving everything typed and chosen as it was.

#include "AppExport.h"
#include "widgets/Dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class Button;
class QLabel;
class QVBoxLayout;

class APP_EXPORT DialogForm : public QWidget {
    Q_OBJECT
public:
    // The request is on its way.
    bool busy() const { return _busy; }
    // The error line: a check that failed, or the failure of the last request.
    const QString &error() const { return _error; }
    QLabel *errorLabel() const { return _errorLine; }
    // The dialog that shows the form, while it is open.
    Dialog *frame() const { return _frame; }

protected:
    explicit DialogForm(QWidget *parent = nullptr);

    // The column the form's parts go in, top to bottom.
    QVBoxLayout *column() const { return _column; }
    // Puts the error line, named `name`, at the column's end.
    void addErrorLine(const QString &name);
    // A check failed: its text in the error line, nothing sent.
    void refuse(const QString &text);
    // The form's work: busy, the error line empty, while the task that `request` starts runs; then
    // its failure in the error line, or the dialog closed with `answer`.
    QCoro::Task<> work(std::function<QCoro::Task<>()> request, int answer);
    // Shows the state: the dialog busy or not, the error line, the `buttons` waiting while busy and
    // the `working` one's text (`atWork` while busy, else `idle`). Null buttons are passed over.
    void showWork(std::initializer_list<Button *> buttons, Button *working, const QString &idle, const QString &atWork);
    // Draws the form again (the state above and the form's own parts).
    virtual void redraw() = 0;

    QPointer<Dialog> _frame;

private:
    QVBoxLayout *_column = nullptr;
    QLabel *_errorLine = nullptr;
    bool _busy = false;
    QString _error;
};
