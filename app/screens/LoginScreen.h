#pragma once
// The sign-in screen: the account id and password that the delivery service gave the mart. A
// successful sign-in starts the order watcher and leaves the shell as the only page.

#include "AppExport.h"

#include <QCoroTask>
#include <QWidget>

class Button;
class QLabel;
class QLineEdit;
class TextField;

class APP_EXPORT LoginScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    bool busy() const { return _busy; }
    QString error() const { return _error; }

    // Signs in with the fields' contents (the button and Enter in the password field).
    QCoro::Task<> _login();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void _redraw();

    TextField *_idField = nullptr;
    TextField *_passwordField = nullptr;
    QLineEdit *_id = nullptr;
    QLineEdit *_password = nullptr;
    QLabel *_errorLine = nullptr;
    Button *_button = nullptr;
    bool _busy = false;
    QString _error;
    bool _focusedOnce = false;
};
