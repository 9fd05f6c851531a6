/*
 * Ties a form to its board: `changed` leads to the subclass's `redraw`, and `done` closes the
 * dialog in `_frame` with the answer given at construction. Busy and error are read from the board
 * whenever they are needed, so the form keeps no copy that could fall behind.
 */
#include "DialogForm.h"

#include "boards/FormBoard.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Text.h"

#include <QLabel>
#include <QVBoxLayout>

DialogForm::DialogForm(FormBoard *board, int answer, QWidget *parent)
    : QWidget(parent), _formBoard(board), _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(theme::current().products.fieldGap);
    board->setParent(this);
    connect(board, &FormBoard::changed, this, [this] { redraw(); });
    connect(board, &FormBoard::done, this, [this, answer] {
        if (_frame)
            _frame->finish(answer);
    });
}

bool DialogForm::busy() const { return _formBoard->busy(); }

const QString &DialogForm::error() const { return _formBoard->error(); }

void DialogForm::addErrorLine(const QString &name) {
    const auto &st = theme::current().products;
    _errorLine = ui::label({}, st.errorFont, st.error, this);
    _errorLine->setObjectName(name);
    _errorLine->setWordWrap(true);
    _column->addWidget(_errorLine);
}

// Needs `addErrorLine` to have been called, since the error line is used without a check; the
// dialog and the buttons may be null.
void DialogForm::showWork(std::initializer_list<Button *> buttons, Button *working, const QString &idle,
                          const QString &atWork) {
    const bool busy = _formBoard->busy();
    if (_frame)
        _frame->setBusy(busy);
    _errorLine->setText(_formBoard->error());
    _errorLine->setVisible(!_formBoard->error().isEmpty());
    for (Button *b : buttons)
        if (b)
            b->setEnabled(!busy);
    if (working) {
        working->setText(busy ? atWork : idle);
        // The two texts can differ in length, so the layout is told to ask for the button's size
        // again.
        working->updateGeometry();
    }
}
