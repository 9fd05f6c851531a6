#pragma once
// The questions the order detail asks the owner before a status change, as dialogs over the window
// with the board's texts: sending an order out with lines left unpicked, finishing a delivery or a
// pickup, rejecting or cancelling with a reason. The owner's yes goes to the board, which moves the
// order asked about only; no answer (Escape, a press outside) is no.

#include "AppExport.h"

#include <QCoroTask>
#include <QPointer>

class OrderDetailBoard;
class QWidget;

class APP_EXPORT OrderQuestions final {
public:
    OrderQuestions() = delete;

    // The main button of `pane`: the board's question first when it has one, then the move on.
    static QCoro::Task<> moveOn(QPointer<QWidget> pane, QPointer<OrderDetailBoard> board);
    // The cancel button of `pane`: rejecting a new order or cancelling a later one, with the reason
    // typed in the dialog (its field has the keyboard at once; Enter answers yes).
    static QCoro::Task<> cancel(QPointer<QWidget> pane, QPointer<OrderDetailBoard> board);
};
