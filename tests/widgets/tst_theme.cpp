// The theme applied to an application whose window already exists (the host makes its window before
// the library's entry applies the theme): the widgets made before it take the theme's font, as the
// ones made after it do. And the few Qt controls the theme styles itself: a field's line edit and
// the scroll bars of a scroll area.

#include "Fonts.h"
#include "theme/Theme.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <memory>

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsMadeBeforeTheThemeTakeItsFont() {
        fonts::registerFonts(); // as the program's entry does first: the family at Qt's default size
        QWidget window;
        auto *content = new QWidget(&window);
        QVERIFY(content->font().pixelSize() != theme::current().baseFont.pixelSize());

        theme::apply();
        const QFont &base = theme::current().baseFont;
        QCOMPARE(content->font().pixelSize(), base.pixelSize());
        QCOMPARE(content->font().weight(), base.weight());
        QCOMPARE(content->font().families(), base.families());
        QWidget later;
        QCOMPARE(later.font().pixelSize(), base.pixelSize());
    }

    // A field's line edit draws its text alone in the theme's selection colours, without a style
    // sheet; its context menu is Qt's own, in the theme's look.
    void lineEditInTheThemesLook() {
        const Theme &t = theme::current();
        QWidget window;
        auto *edit = new QLineEdit(&window);
        theme::styleLineEdit(edit);
        QVERIFY(edit->styleSheet().isEmpty());
        QVERIFY(!edit->hasFrame());
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(edit->palette().color(group, QPalette::Highlight), t.textField.selection);
            QCOMPARE(edit->palette().color(group, QPalette::HighlightedText), t.textField.text);
            QCOMPARE(edit->palette().color(group, QPalette::Base).alpha(), 0);
        }
        edit->setText(QStringLiteral("demo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QVERIFY(QCoreApplication::sendEvent(edit, &asked));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = edit->findChild<QMenu *>()) && menu->isVisible());
        QCOMPARE(menu->styleSheet(), t.menuSheet());
        QVERIFY(menu->actions().size() >= 6); // undo, redo, cut, copy, paste, delete, select all
        menu->close();
        QTRY_VERIFY(!edit->findChild<QMenu *>()); // deleted once closed
    }

    // A scroll bar takes the theme's sheet once it has something to scroll (or at once when it is
    // always shown), and is as wide then as one styled from the start.
    void scrollBarsStyledWhenNeeded() {
        QScrollArea area;
        area.resize(300, 200);
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        auto *content = new QLabel(QStringLiteral("short"));
        area.setWidget(content);
        theme::styleScrollBars(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(area.verticalScrollBar()->styleSheet().isEmpty());
        QVERIFY(area.horizontalScrollBar()->styleSheet().isEmpty());

        content->setMinimumHeight(2000); // now there is something to scroll
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());
        QCOMPARE(area.verticalScrollBar()->styleSheet(), theme::current().scrollBarSheet());
        QVERIFY(area.horizontalScrollBar()->styleSheet().isEmpty());
        QScrollBar styledFromTheStart(Qt::Vertical);
        styledFromTheStart.setStyleSheet(theme::current().scrollBarSheet());
        QCOMPARE(area.verticalScrollBar()->width(), styledFromTheStart.sizeHint().width());
        QCOMPARE(area.viewport()->width(), area.width() - styledFromTheStart.sizeHint().width());

        QScrollArea always;
        always.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        theme::styleScrollBars(&always);
        QCOMPARE(always.verticalScrollBar()->styleSheet(), theme::current().scrollBarSheet());
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
