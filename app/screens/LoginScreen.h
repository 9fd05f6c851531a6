#pragma once
// The sign-in screen: the account id and password that the delivery service gave the mart. A
// successful sign-in starts the order watcher and leaves the shell as the only page. It draws its
// board (`LoginBoard`: the checks, the sign-in, the words of its failure) and forwards the fields.

#include "AppExport.h"

#include <QWidget>

class Button;
class LoginBoard;
class QLabel;
class QLineEdit;
class TextField;

class APP_EXPORT LoginScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    LoginBoard *board() const { return _board; }
    bool busy() const;
    QString error() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void _redraw();
    // Signs in with the fields' contents (the button and Enter in the password field).
    void _login();

    TextField *_idField = nullptr;
    TextField *_passwordField = nullptr;
    QLineEdit *_id = nullptr;
    QLineEdit *_password = nullptr;
    QLabel *_errorLine = nullptr;
    Button *_button = nullptr;
    LoginBoard *_board = nullptr;
    bool _focusedOnce = false;
};
