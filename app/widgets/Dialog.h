#pragma once
// The modal dialog frame in the app's look: a white card with a title, a text, an optional body and
// a row of buttons, over the window dimmed behind it. It covers the whole window, so nothing else
// takes a click or a key while it is open. Closing it without an answer (Escape, a click outside the
// card, the window being closed) counts as no: the answer is then `noAnswer`.
//
//     Dialog::Spec spec{u"주문을 취소할까요?"_s, u"손님에게 취소 알림이 갑니다."_s};
//     spec.buttons = {{u"닫기"_s, Dialog::Kind::text}, {u"취소하기"_s, Dialog::Kind::danger}};
//     const int answer = co_await Dialog::ask(this, spec);
//     if (!self || answer != 1)
//         co_return;

#include "AppExport.h"

#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class Button;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class APP_EXPORT Dialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int noAnswer = -1;

    enum class Kind { text, outlined, filled, danger, dangerText };
    struct ButtonSpec {
        QString text;
        Kind kind = Kind::text;
        bool closes = true; // false: pressing it only emits `pressed` (a button that starts work)
        bool shown = true;  // false: made hidden, for the dialog to show later (its place is kept)
    };
    struct Spec {
        QString title;
        QString text;
        QWidget *body = nullptr; // taken over by the dialog
        QList<ButtonSpec> buttons;
        int width = 0;                   // 0: the style's width
        int windowMargin = 0;            // when set: as wide as the window less this on each side, at most `width`
        std::optional<QMargins> padding; // the style's padding when not given
        bool scrollBody = false;         // the body scrolls when the window is too low for the card
    };

    // Opens a dialog over the window of `over` and waits for its answer: the index of the button
    // pressed, or noAnswer.
    static QCoro::Task<int> ask(QWidget *over, Spec spec);
    // Opens a dialog and leaves it open; `answered` tells the answer once. For dialogs that stay open
    // while they work (a button that saves, then closes the dialog with `finish`). Null when `over`
    // has no window; the body given is then deleted.
    static Dialog *open(QWidget *over, Spec spec);

    // Closes the dialog with `answer` (once; later calls do nothing) and deletes it later.
    void finish(int answer);
    Button *button(int index) const { return _buttons.value(index); }
    // Changes the title (a dialog whose subject changed while it was open).
    void setTitle(const QString &title);
    QWidget *card() const { return _card; }
    bool finished() const { return _finished; }
    // While busy (a request of the dialog runs), Escape and a press outside the card do not close it.
    void setBusy(bool busy) { _busy = busy; }
    bool busy() const { return _busy; }

    // The dialog open over `window`, if any (the topmost).
    static Dialog *openOver(QWidget *window);
    // The body of type `Body` of the dialog open over `window`, if any.
    template <class Body> static Body *bodyOver(QWidget *window) {
        Dialog *d = openOver(window);
        return d ? d->findChild<Body *>() : nullptr;
    }

Q_SIGNALS:
    void answered(int answer);
    void pressed(int index); // a button that does not close the dialog was pressed

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Dialog(QWidget *window, Spec spec);
    void _place();

    QWidget *_card = nullptr;
    QLabel *_title = nullptr;
    QScrollArea *_scroller = nullptr; // holds the body when it may scroll
    QList<Button *> _buttons;
    QPointer<QWidget> _focusBefore;
    int _width = 0;
    int _windowMargin = 0;
    bool _finished = false;
    bool _placing = false;
    bool _busy = false;
};
