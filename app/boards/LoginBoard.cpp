/*
 * Checks the typed account, sends one sign-in at a time and turns a failure into the text of the
 * error line.
 */
#include "LoginBoard.h"

#include "services/Failure.h"
#include "services/RadaApi.h"

#include <QPointer>

LoginBoard::LoginBoard(QObject *parent) : QObject(parent) {}

QString LoginBoard::buttonText() const { return _busy ? QStringLiteral("들어가는 중…") : QStringLiteral("로그인"); }

QCoro::Task<> LoginBoard::login(QString id, QString password) {
    if (_busy)
        co_return; // one sign-in at a time
    id = id.trimmed();
    if (id.isEmpty() || password.isEmpty()) {
        _error = id.isEmpty() ? emptyId : emptyPassword;
        Q_EMIT changed();
        co_return;
    }
    _busy = true;
    _error.clear();
    Q_EMIT changed();

    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await RadaApi::i().login(id, password);
    } catch (...) {
        failure = std::current_exception();
    }
    // A success leaves `_busy` set, so a further call still returns at the top. A board deleted
    // during the request must not be touched either.
    if (!failure || !self)
        co_return; // the session began: the watcher starts and the app shows the shell
    _busy = false;
    _error = failureText(failure);
    Q_EMIT changed();
}
