// The dialog frame: a button answers with its index; Escape, a press outside the card and the
// window's close answer no; keys and clicks never reach the screen behind while it is open.

#include "Await.h"

#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A screen behind the dialog that counts the keys and clicks it gets.
class Behind final : public QWidget {
public:
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

Dialog::Spec question() {
    Dialog::Spec spec{u"주문을 취소할까요?"_s, u"손님에게 알림이 갑니다."_s};
    spec.buttons = {{u"닫기"_s, Dialog::Kind::text}, {u"취소하기"_s, Dialog::Kind::danger}};
    return spec;
}

} // namespace

class TestDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    Behind *behind = nullptr;

    // Asks the question and lets `act` answer it (or not); gives the answer.
    template <class Act> int answerWith(Act act) {
        auto task = Dialog::ask(behind, question());
        Dialog *dialog = Dialog::openOver(window.get());
        if (!dialog)
            qFatal("no dialog");
        act(dialog);
        return await::run(std::move(task), 3000);
    }

private Q_SLOTS:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        auto *layout = new QVBoxLayout(window.get());
        behind = new Behind;
        behind->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(behind);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        behind->setFocus();
    }
    void cleanup() { window.reset(); }

    void answers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("second button") << u"button1"_s << 1;
        QTest::newRow("first button") << u"button0"_s << 0;
        QTest::newRow("Escape") << u"escape"_s << Dialog::noAnswer;
        QTest::newRow("press outside the card") << u"outside"_s << Dialog::noAnswer;
        QTest::newRow("window closed") << u"close"_s << Dialog::noAnswer;
    }
    void answers() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        const int got = answerWith([&](Dialog *d) {
            if (how == u"button1")
                QTest::mouseClick(d->button(1), Qt::LeftButton);
            else if (how == u"button0")
                QTest::mouseClick(d->button(0), Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (how == u"outside")
                QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
            else
                window->close();
        });
        QCOMPARE(got, answer);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QCOMPARE(behind->presses, 0);
    }

    // While open, the dialog covers the window: a press inside the card or keys reach nothing
    // behind; the focus returns to the screen afterwards.
    void nothingReachesTheScreenBehind() {
        auto task = Dialog::ask(behind, question());
        Dialog *dialog = Dialog::openOver(window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->geometry(), window->rect());
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        // Whatever spot of the window is pressed, the dialog (or its card) is what lies there.
        for (const QPoint p : {behind->geometry().center(), QPoint(3, 3), dialog->card()->geometry().center()}) {
            QWidget *hit = window->childAt(p);
            QVERIFY(hit && (hit == dialog || dialog->isAncestorOf(hit)));
        }
        QWidget *onCard = window->childAt(dialog->card()->geometry().center());
        QTest::mouseClick(onCard, Qt::LeftButton, {},
                          onCard->mapFrom(window.get(), dialog->card()->geometry().center()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget())); // Tab stays inside
        QCOMPARE(behind->keys, 0);
        QCOMPARE(behind->presses, 0);
        QVERIFY(!dialog->finished());
        QTest::mouseClick(dialog->button(0), Qt::LeftButton);
        QCOMPARE(await::run(std::move(task), 3000), 0);
        QCOMPARE(QApplication::focusWidget(), behind);
        // A body is shown between the text and the buttons, and sized with the card.
        Dialog::Spec spec = question();
        auto *field = new QLineEdit;
        spec.body = field;
        spec.width = 460;
        Dialog *withBody = Dialog::open(behind, spec);
        QCOMPARE(withBody->card()->width(), 460);
        QVERIFY(withBody->card()->isAncestorOf(field));
        withBody->finish(Dialog::noAnswer);
        withBody->finish(1); // once only
        QVERIFY(withBody->finished());
    }
};

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
