#include "LoadError.h"

#include "services/Failure.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

LoadError::LoadError(std::exception_ptr error, std::function<void()> onRetry, QWidget *parent)
    : QScrollArea(parent), onRetry(std::move(onRetry)) {
    const Theme &t = theme::current();
    const auto &st = t.loadError;
    setObjectName(QStringLiteral("loadError"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on the pane or its button leaves the keyboard with the screen behind it (the orders
    // screen's keys go on working once the list is back); the button is still reached with Tab.
    setFocusPolicy(Qt::NoFocus);
    theme::styleScrollBars(this);
    viewport()->setAutoFillBackground(false);

    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, st.topSpace, 24, 24);
    column->setSpacing(0);
    _icon = new IconView(Icon::errorOutline, st.iconSize, st.icon, canvas);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addSpacing(st.iconGap);
    _message = ui::label({}, st.messageFont, st.message, canvas);
    _message->setObjectName(QStringLiteral("loadErrorMessage"));
    _message->setAlignment(Qt::AlignHCenter);
    _message->setWordWrap(true);
    // Its own row, as wide as the pane allows (a wrapping label gets its height from its width).
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    messageRow->addWidget(_message, 100);
    messageRow->addStretch(1);
    _message->setMaximumWidth(st.messageWidth);
    column->addLayout(messageRow);
    column->addSpacing(st.buttonGap);
    _retry = new Button(QStringLiteral("다시 시도"), t.outlinedButton, canvas);
    _retry->setObjectName(QStringLiteral("retry"));
    _retry->setMinimumSize(st.buttonMin);
    _retry->setFocusPolicy(Qt::TabFocus);
    column->addWidget(_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setWidget(canvas);

    // Always enabled: every press starts the load again, however often it is pressed.
    connect(_retry, &QAbstractButton::clicked, this, [this] {
        if (this->onRetry)
            this->onRetry();
    });
    setError(error);
}

void LoadError::setError(std::exception_ptr error) {
    _icon->setIcon(isNetworkTrouble(error) ? Icon::wifiOff : Icon::errorOutline);
    _message->setText(messageOf(error));
}

QString LoadError::messageOf(std::exception_ptr error) {
    const QString text = failureText(error);
    return text.isEmpty() ? QStringLiteral("불러오지 못했어요.") : text;
}

void LoadError::wheelEvent(QWheelEvent *e) {
    QScrollArea::wheelEvent(e);
    e->accept(); // taken even when everything fits: it never falls through to what lies behind
}

QString LoadError::message() const { return _message->text(); }

bool LoadError::showsNetworkIcon() const { return _icon->icon() == Icon::wifiOff; }
