/*
 * Puts the owner's yes or no between a press in the order detail and the status change on the
 * board. Both coroutines copy the order first, wait for a dialog, check that the pane and the
 * board are still there, and only then hand the copy to the board. A question without a yes ends
 * with nothing sent.
 */
#include "OrderQuestions.h"

#include "TolvaneApp.h"
#include "boards/OrderDetailBoard.h"
#include "theme/Theme.h"
#include "widgets/Dialog.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QCoro::Task<> OrderQuestions::moveOn(QPointer<QWidget> pane, QPointer<OrderDetailBoard> board) {
    if (!pane || !board || !board->order())
        co_return;
    // A copy, because the board may show another order by the time the dialog is answered; the yes
    // still applies to this one.
    const RadaOrder asked = *board->order();
    if (const auto question = board->questionBeforeMove()) {
        Dialog::Spec spec{question->title, question->text};
        spec.buttons = {{question->no, Dialog::Kind::text}, {question->yes, Dialog::Kind::filled}};
        const int answer = co_await Dialog::ask(pane, spec);
        // The answer is the button's index in `spec.buttons`: 0 is no, 1 is yes. Pane and board
        // are tested again because either may have been destroyed during the wait.
        if (!stillShown(pane) || !board || answer != 1)
            co_return;
    }
    co_await board->moveOn(asked);
}

QCoro::Task<> OrderQuestions::cancel(QPointer<QWidget> pane, QPointer<OrderDetailBoard> board) {
    if (!pane || !board || !board->order())
        co_return;
    const RadaOrder asked = *board->order();
    const OrderDetailBoard::CancelQuestion question = OrderDetailBoard::cancelQuestion(asked);
    const auto &st = theme::current().orders.detail;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!question.note.isEmpty()) {
        auto *note = ui::label(question.note, st.cancelNoteFont, st.cancelNote, body);
        note->setObjectName(QStringLiteral("cancelNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    auto *field = new TextField(question.reasonLabel, theme::current().textField, body);
    field->setObjectName(QStringLiteral("cancelReason"));
    field->setHint(question.reasonExample);
    column->addWidget(field);
    Dialog::Spec spec{question.title, QString()};
    spec.body = body;
    spec.buttons = {{question.no, Dialog::Kind::text}, {question.yes, Dialog::Kind::dangerText}};
    QPointer<Dialog> dialog = Dialog::open(pane, spec);
    if (!dialog)
        co_return;
    // Enter gives the same 1 as the second button. The dialog is the context object, so the
    // connection ends with it.
    QObject::connect(field->edit(), &QLineEdit::returnPressed, dialog, [d = dialog.data()] { d->finish(1); });
    field->edit()->setFocus(Qt::OtherFocusReason); // the reason is typed at once
    QPointer<TextField> reasonField(field);
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    // The field may be gone once the dialog has closed, hence the guarded pointer; the reason is
    // then empty.
    const QString reason = reasonField ? reasonField->text() : QString();
    if (!stillShown(pane) || !board || answer != 1)
        co_return;
    co_await board->cancel(asked, reason);
}
