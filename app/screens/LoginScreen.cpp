#include "LoginScreen.h"

#include "TolvaneApp.h"
#include "config/Config.h"
#include "screens/Shell.h"
#include "services/Failure.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString emptyId = QStringLiteral("아이디를 적어 주세요.");
const QString emptyPassword = QStringLiteral("비밀번호를 적어 주세요.");
const QString signIn = QStringLiteral("로그인");
const QString signingIn = QStringLiteral("들어가는 중…");
} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent) {
    const Theme &t = Rada::theme();
    const auto &st = t.login;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Rada::styleScrollBars(scroll);
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    scroll->setWidget(canvas);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(canvas);
    rows->setContentsMargins(st.pagePadding);
    rows->addStretch(1);

    auto *column = new QWidget(canvas);
    column->setFixedWidth(st.columnWidth);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    rows->addWidget(column, 0, Qt::AlignHCenter);
    rows->addStretch(1);

    auto *icon = new IconView(Icon::store, st.iconSize, t.brand, column);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addSpacing(st.iconGap);

    auto *title = ui::label(config::productName(), st.titleFont, t.text, column);
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title);
    col->addSpacing(st.titleGap);

    auto *line =
        ui::label(QStringLiteral("계산대에 두고 주문을 받는 프로그램이에요."), st.lineFont, t.textSecondary, column);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    col->addWidget(line);
    col->addSpacing(st.lineGap);

    _idField = new TextField(QStringLiteral("아이디"), st.field, column);
    _id = _idField->edit();
    _id->setObjectName(QStringLiteral("id"));
    col->addWidget(_idField);
    col->addSpacing(st.fieldGap);

    _passwordField = new TextField(QStringLiteral("비밀번호"), st.field, column);
    _password = _passwordField->edit();
    _password->setObjectName(QStringLiteral("password"));
    _password->setEchoMode(QLineEdit::Password);
    col->addWidget(_passwordField);

    _errorLine = ui::label({}, st.errorFont, t.error, column);
    _errorLine->setObjectName(QStringLiteral("error"));
    _errorLine->setAlignment(Qt::AlignHCenter);
    _errorLine->setWordWrap(true);
    _errorLine->setContentsMargins(0, st.errorGap, 0, 0);
    col->addWidget(_errorLine);
    col->addSpacing(st.buttonGap);

    _button = new Button(signIn, t.filledButton, column);
    _button->setObjectName(QStringLiteral("login"));
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(_button);
    col->addSpacing(st.noteGap);

    auto *note = ui::label(QStringLiteral("계정은 핀두로드와 계약할 때 받습니다.\n잊으셨으면 문의해 주세요."),
                           st.noteFont, t.textSecondary, column);
    note->setObjectName(QStringLiteral("note"));
    note->setAlignment(Qt::AlignHCenter);
    col->addWidget(note);

    connect(_id, &QLineEdit::returnPressed, this, [this] { _password->setFocus(Qt::OtherFocusReason); });
    connect(_password, &QLineEdit::returnPressed, this, [this] { detach(_login(), "signing in"); });
    connect(_button, &QAbstractButton::clicked, this, [this] { detach(_login(), "signing in"); });
    setTabOrder(_id, _password);
    setTabOrder(_password, _button);
    _redraw();
}

void LoginScreen::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!_focusedOnce) {
        _focusedOnce = true;
        _id->setFocus(Qt::OtherFocusReason);
    }
}

void LoginScreen::_redraw() {
    _button->setText(_busy ? signingIn : signIn);
    _button->setEnabled(!_busy);
    _errorLine->setText(_error);
    _errorLine->setVisible(!_error.isEmpty());
}

QCoro::Task<> LoginScreen::_login() {
    if (_busy)
        co_return; // one sign-in at a time
    const QString id = _id->text().trimmed();
    const QString password = _password->text();
    if (id.isEmpty()) {
        _error = emptyId;
        _redraw();
        co_return;
    }
    if (password.isEmpty()) {
        _error = emptyPassword;
        _redraw();
        co_return;
    }
    _busy = true;
    _error.clear();
    _redraw();

    QPointer<QWidget> self(this);
    bool ok = false;
    QString failed;
    try {
        co_await RadaApi::i().login(id, password);
        ok = true;
    } catch (const Failure &e) {
        failed = e.text();
    } catch (const std::exception &e) {
        failed = QString::fromUtf8(e.what());
    }
    if (ok)
        co_return; // the session began: the watcher starts and the app shows the shell

    if (!stillShown(self))
        co_return;
    _busy = false;
    _error = failed;
    _redraw();
}
