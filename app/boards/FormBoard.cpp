/*
 * Runs a form's request as a coroutine and turns its outcome into either an error text or `done`.
 */
#include "FormBoard.h"

#include "services/Failure.h"

#include <QPointer>

FormBoard::FormBoard(QObject *parent) : QObject(parent) {}

void FormBoard::refuse(const QString &text) {
    _error = text;
    Q_EMIT changed();
}

QCoro::Task<> FormBoard::work(std::function<QCoro::Task<>()> request) {
    QPointer self(this);
    _busy = true;
    _error.clear();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Only a failure clears busy; after a success it is still set when `done` goes out.
        _busy = false;
        _error = failureText(failure); // everything typed and chosen stays
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT done();
}
