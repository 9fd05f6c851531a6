/*
 * Builds the sign-in page once and afterwards only redraws what the board can change: the button's
 * text, whether it can be pressed, and the error line. Enter in the password field and a click on
 * the button both lead to `_login`, which hands the two texts to the board. The outcome comes back
 * through the board's `changed` signal and not as a return value.
 */
#include "LoginScreen.h"

#include "TolvaneApp.h"
#include "boards/LoginBoard.h"
#include "config/Config.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent) {
    const Theme &t = theme::current();
    const auto &st = t.login;
    _board = new LoginBoard(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The content follows the window's width, and with the horizontal bar off a window that is too
    // low scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::styleScrollBars(scroll);
    outer->addWidget(scroll);

    auto *canvas = new QWidget;
    // Canvas and viewport paint no ground of their own, so the page's background shows through the
    // scroll area.
    canvas->setAutoFillBackground(false);
    scroll->setWidget(canvas);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(canvas);
    rows->setContentsMargins(st.pagePadding);
    // This stretch and the equal one after the column share the spare height, which centres the
    // column. In a low window both shrink to nothing and the page scrolls.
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
    // The gap above the error belongs to the label itself, so it disappears with the label when
    // there is no error.
    _errorLine->setContentsMargins(0, st.errorGap, 0, 0);
    col->addWidget(_errorLine);
    col->addSpacing(st.buttonGap);

    _button = new Button(_board->buttonText(), t.filledButton, column);
    _button->setObjectName(QStringLiteral("login"));
    _button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(_button);
    col->addSpacing(st.noteGap);

    auto *note = ui::label(QStringLiteral("계정은 핀두로드와 계약할 때 받습니다.\n잊으셨으면 문의해 주세요."),
                           st.noteFont, t.textSecondary, column);
    note->setObjectName(QStringLiteral("note"));
    note->setAlignment(Qt::AlignHCenter);
    col->addWidget(note);

    // Enter in the id field only moves on to the password; it does not sign in.
    connect(_id, &QLineEdit::returnPressed, this, [this] { _password->setFocus(Qt::OtherFocusReason); });
    connect(_password, &QLineEdit::returnPressed, this, &LoginScreen::_login);
    connect(_button, &QAbstractButton::clicked, this, &LoginScreen::_login);
    // A screen replaced while its sign-in was on its way shows nothing more.
    connect(_board, &LoginBoard::changed, this, [this] {
        if (stillShown(this))
            _redraw();
    });
    setTabOrder(_id, _password);
    setTabOrder(_password, _button);
    // Brings button and error line to the board's present state, as no `changed` has arrived yet.
    // Without it the empty error label would be visible and take up its gap.
    _redraw();
}

void LoginScreen::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A page can be shown more than once, for instance after the window was hidden. Only the first
    // time puts the cursor in the id field, so a later one does not pull it out of the password.
    if (!_focusedOnce) {
        _focusedOnce = true;
        _id->setFocus(Qt::OtherFocusReason);
    }
}

bool LoginScreen::busy() const { return _board->busy(); }

QString LoginScreen::error() const { return _board->error(); }

void LoginScreen::_redraw() {
    _button->setText(_board->buttonText());
    // Disabled while the board is busy, so a second click cannot start another sign-in.
    _button->setEnabled(!_board->busy());
    _errorLine->setText(_board->error());
    _errorLine->setVisible(!_board->error().isEmpty());
}

// The sign-in runs on after this returns.
void LoginScreen::_login() { detach(_board->login(_id->text(), _password->text()), "signing in"); }
