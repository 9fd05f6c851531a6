/*
 * Shows a card over a dimmed window, as a child widget covering it, and reports which button was
 * chosen. open() builds the dialog; ask() does the same and suspends the caller until answered()
 * is emitted. Closing buttons, Escape, a press outside the card and the window's closing all end
 * in finish(), which lets only the first of them count. Event filters on the window and the card
 * call _place() again when either changes its size.
 */
#include "Dialog.h"

#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Text.h"

#include <QApplication>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a reference into the theme, not a copy, because Button keeps the address of its style.
const theme::ButtonStyle &styleOf(Dialog::Kind kind) {
    const Theme &t = theme::current();
    switch (kind) {
    case Dialog::Kind::outlined:
        return t.outlinedButton;
    case Dialog::Kind::filled:
        return t.filledButton;
    case Dialog::Kind::danger:
        return t.dangerButton;
    case Dialog::Kind::dangerText:
        return t.dangerTextButton;
    case Dialog::Kind::text:
        break;
    }
    return t.textButton;
}

} // namespace

Dialog::Dialog(QWidget *window, Spec spec) : QWidget(window) {
    const Theme &t = theme::current();
    const auto &st = t.dialog;
    setObjectName(QStringLiteral("dialog"));
    // Keeps mouse events the dialog does not accept from reaching the window beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);

    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("dialogCard"));
    _width = spec.width > 0 ? spec.width : st.width;
    _windowMargin = spec.windowMargin;
    _card->setFixedWidth(_width);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(spec.padding.value_or(st.padding));
    column->setSpacing(0);
    if (!spec.title.isEmpty()) {
        _title = ui::label(spec.title, st.titleFont, st.title, _card);
        _title->setObjectName(QStringLiteral("dialogTitle"));
        _title->setWordWrap(true);
        column->addWidget(_title);
    }
    if (!spec.text.isEmpty()) {
        if (!spec.title.isEmpty())
            column->addSpacing(st.titleGap);
        auto *text = ui::label(spec.text, st.textFont, st.text, _card);
        text->setObjectName(QStringLiteral("dialogText"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    if (spec.body) {
        if (!spec.title.isEmpty() || !spec.text.isEmpty())
            column->addSpacing(st.bodyGap);
        if (spec.scrollBody) {
            _scroller = new QScrollArea(_card);
            _scroller->setObjectName(QStringLiteral("dialogScroller"));
            _scroller->setFrameShape(QFrame::NoFrame);
            _scroller->setWidgetResizable(true);
            _scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The card's ground is painted by the dialog itself, so the scroller, its viewport and
            // the body must stay unfilled to let it show through.
            _scroller->viewport()->setAutoFillBackground(false);
            _scroller->setAutoFillBackground(false);
            theme::styleScrollBars(_scroller);
            _scroller->setWidget(spec.body);
            // Has to follow setWidget(), which turns the body's background filling on.
            spec.body->setAutoFillBackground(false);
            column->addWidget(_scroller);
        } else {
            spec.body->setParent(_card);
            column->addWidget(spec.body);
        }
    }
    if (!spec.buttons.isEmpty())
        column->addSpacing(st.bodyGap);
    auto *row = new QHBoxLayout;
    row->setSpacing(st.buttonGap);
    row->addStretch(1);
    // A button's position is its object name's number and its answer: the second of two is
    // dialogButton1 and answers 1. Hidden buttons are made too, so the numbers of the others do
    // not shift. One that does not close emits pressed() and leaves the dialog open.
    for (qsizetype k = 0; k < spec.buttons.size(); ++k) {
        auto *b = new Button(spec.buttons[k].text, styleOf(spec.buttons[k].kind), _card);
        b->setObjectName(QStringLiteral("dialogButton%1").arg(k));
        if (spec.buttons[k].closes)
            connect(b, &QAbstractButton::clicked, this, [this, k] { finish(int(k)); });
        else
            connect(b, &QAbstractButton::clicked, this, [this, k] { Q_EMIT pressed(int(k)); });
        _buttons << b;
        row->addWidget(b);
        b->setVisible(spec.buttons[k].shown);
    }
    column->addLayout(row);

    // Noted before the dialog takes the focus below; later it would find the dialog's own button.
    _focusBefore = QApplication::focusWidget();
    window->installEventFilter(this);
    _card->installEventFilter(this);
    show();
    raise();
    _place();
    if (!_buttons.isEmpty())
        _buttons.last()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

Dialog *Dialog::open(QWidget *over, Spec spec) {
    QWidget *window = over ? over->window() : nullptr;
    if (!window) {
        // The dialog would have owned the body; with no window to put it in, it is deleted here.
        // Callers must not use the body after a null result.
        delete spec.body;
        return nullptr;
    }
    return new Dialog(window, std::move(spec));
}

QCoro::Task<int> Dialog::ask(QWidget *over, Spec spec) {
    QPointer<Dialog> dialog = open(over, std::move(spec));
    if (!dialog)
        co_return noAnswer;
    // The answer is a button's index, or noAnswer when the dialog was dismissed or had no window.
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    co_return answer;
}

void Dialog::setTitle(const QString &title) {
    if (_title)
        _title->setText(title);
}

Dialog *Dialog::openOver(QWidget *window) {
    Dialog *top = nullptr;
    // raise() moves a widget to the end of its parent's children, so the last match is the
    // topmost. A finished dialog remains a child until its deferred deletion and is skipped.
    if (window)
        for (Dialog *d : window->findChildren<Dialog *>(Qt::FindDirectChildrenOnly))
            if (!d->_finished)
                top = d;
    return top;
}

void Dialog::finish(int answer) {
    if (_finished)
        return;
    // Set before anything else happens, so a second call made by the steps below returns at once.
    _finished = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    if (_focusBefore)
        _focusBefore->setFocus(Qt::OtherFocusReason);
    // The answer first: a waiting coroutine is resumed through a queued call, which must come before
    // the deletion.
    Q_EMIT answered(answer);
    deleteLater();
}

void Dialog::_place() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // A width of 480 in a window 400 wide with a margin of 20 becomes 360. This comes first,
    // because the heights below depend on the width at which text wraps.
    if (_windowMargin > 0) // follows the window's width
        _card->setFixedWidth(qMin(_width, width() - 2 * _windowMargin));
    const int room = height() - 2 * 16;
    if (_scroller) {
        // The body at its full height, less what the window lacks (never below a third of it). The
        // height is set only when it changes: each change asks for a new layout, which places the
        // card again.
        QWidget *body = _scroller->widget();
        const QMargins m = _card->layout()->contentsMargins();
        const int inner = _card->width() - m.left() - m.right();
        const int full = body->hasHeightForWidth() ? body->heightForWidth(inner) : body->sizeHint().height();
        // On the first pass the scroller has no fixed height yet. It needs one, because the next
        // step subtracts it from the card's height to find what the other parts take.
        if (_scroller->maximumHeight() == QWIDGETSIZE_MAX)
            _scroller->setFixedHeight(full);
        _card->layout()->activate();
        const int others = _card->sizeHint().height() - _scroller->maximumHeight(); // title, buttons, gaps
        // With a room of 600, other parts of 180 and a body of 500, the body gets 420. With a room
        // of 200 only 20 would be left, so it gets a third, 166, and the card runs past the
        // window's edge.
        const int target = others + full > room ? qMax(full / 3, room - others) : full;
        if (target != _scroller->maximumHeight())
            _scroller->setFixedHeight(target);
    }
    _card->layout()->activate();
    const int h = _card->layout()->hasHeightForWidth() ? _card->layout()->totalHeightForWidth(_card->width())
                                                       : _card->sizeHint().height();
    // Centred, but never less than 16 from the top, so a card that is too tall keeps its title in
    // view.
    _card->setGeometry(
        QRect(QPoint((width() - _card->width()) / 2, qMax(16, (height() - h) / 2)), QSize(_card->width(), h)));
    _card->layout()->activate();
}

bool Dialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _card && event->type() == QEvent::LayoutRequest && !_placing) {
        // The card's content changed its size (an error line appeared): place the card again.
        _placing = true;
        _place();
        _placing = false;
    }
    if (watched == parentWidget()) {
        // The filter sees the event before the window does, so a close is answered even if the
        // window then refuses it.
        if (event->type() == QEvent::Resize)
            _place();
        else if (event->type() == QEvent::Close)
            finish(noAnswer); // the window's close counts as no
    }
    return QWidget::eventFilter(watched, event);
}

void Dialog::paintEvent(QPaintEvent *) {
    const auto &st = theme::current().dialog;
    QPainter p(this);
    p.fillRect(rect(), st.barrier);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(st.card);
    // The card widget draws no ground of its own; it is painted here, under it, at its current
    // place.
    p.drawRoundedRect(QRectF(_card->geometry()), st.radius, st.radius);
}

void Dialog::mousePressEvent(QMouseEvent *e) {
    // A press on the dimmed window outside the card is no answer (not while the dialog works).
    if (!_busy && !_card->geometry().contains(e->position().toPoint()))
        finish(noAnswer);
    e->accept();
}

void Dialog::keyPressEvent(QKeyEvent *e) {
    // While the dialog is busy Escape is swallowed without effect.
    if (e->key() == Qt::Key_Escape) {
        if (!_busy)
            finish(noAnswer);
        e->accept();
        return;
    }
    e->accept(); // keys never reach the screen behind
}

bool Dialog::focusNextPrevChild(bool next) {
    // Tab moves among the dialog's own controls only.
    QWidget *w = QApplication::focusWidget();
    // The focus chain runs through the whole window, so widgets behind the dialog are stepped
    // over. The bound ends the walk when no control can take the focus.
    for (int guard = 0; guard < 64; ++guard) {
        w = next ? (w ? w->nextInFocusChain() : _card) : (w ? w->previousInFocusChain() : _card);
        if (w && w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Still true when nothing was found: false would let Qt carry the focus on to a widget outside
    // the dialog.
    return true;
}
