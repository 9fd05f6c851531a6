#pragma once
// What the bodies of the product and sale dialogs share: a column of fields with an error line
// under them, drawn from the dialog's board (`FormBoard`: the checks, the request, busy, the error).
// While the board's request is on its way the dialog takes no Escape or press outside, its buttons
// wait and the working one says so; when it succeeds the dialog closes with the form's answer.

#include "AppExport.h"
#include "widgets/Dialog.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

class Button;
class FormBoard;
class QLabel;
class QVBoxLayout;

class APP_EXPORT DialogForm : public QWidget {
    Q_OBJECT
public:
    // The request is on its way.
    bool busy() const;
    // The error line: a check that failed, or the failure of the last request.
    const QString &error() const;
    QLabel *errorLabel() const { return _errorLine; }
    // The dialog that shows the form, while it is open.
    Dialog *frame() const { return _frame; }

protected:
    // `board`: the form's board, made by the dialog as the form's child; the dialog closes with
    // `answer` once the board's request succeeded.
    DialogForm(FormBoard *board, int answer, QWidget *parent = nullptr);

    // The column the form's parts go in, top to bottom.
    QVBoxLayout *column() const { return _column; }
    // Puts the error line, named `name`, at the column's end.
    void addErrorLine(const QString &name);
    // Shows the state: the dialog busy or not, the error line, the `buttons` waiting while busy and
    // the `working` one's text (`atWork` while busy, else `idle`). Null buttons are passed over.
    void showWork(std::initializer_list<Button *> buttons, Button *working, const QString &idle, const QString &atWork);
    // Draws the form again (the state above and the form's own parts).
    virtual void redraw() = 0;

    QPointer<Dialog> _frame;

private:
    FormBoard *const _formBoard;
    QVBoxLayout *_column = nullptr;
    QLabel *_errorLine = nullptr;
};
