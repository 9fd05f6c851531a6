#include "DialogForm.h"

#include "models/Failure.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Text.h"

#include <QLabel>
#include <QVBoxLayout>

DialogForm::DialogForm(QWidget *parent) : QWidget(parent), _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(Rada::theme().products.fieldGap);
}

void DialogForm::addErrorLine(const QString &name) {
    const auto &st = Rada::theme().products;
    _errorLine = ui::label({}, st.errorFont, st.error, this);
    _errorLine->setObjectName(name);
    _errorLine->setWordWrap(true);
    _column->addWidget(_errorLine);
}

void DialogForm::refuse(const QString &text) {
    _error = text;
    redraw();
}

QCoro::Task<> DialogForm::work(std::function<QCoro::Task<>()> request, int answer) {
    QPointer self(this);
    _busy = true;
    _error.clear();
    redraw();
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        _busy = false;
        _error = failureText(failure); // everything typed and chosen stays
        redraw();
        co_return;
    }
    if (_frame)
        _frame->finish(answer);
}

void DialogForm::showWork(std::initializer_list<Button *> buttons, Button *working, const QString &idle,
                          const QString &atWork) {
    if (_frame)
        _frame->setBusy(_busy);
    _errorLine->setText(_error);
    _errorLine->setVisible(!_error.isEmpty());
    for (Button *b : buttons)
        if (b)
            b->setEnabled(!_busy);
    if (working) {
        working->setText(_busy ? atWork : idle);
        working->updateGeometry();
    }
}
