// The theme applied to an application whose window already exists (the host makes its window before
// the library's entry applies the theme): the widgets made before it take the theme's font, as the
// ones made after it do.

#include "Fonts.h"
#include "theme/Theme.h"

#include <QTest>
#include <QWidget>

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsMadeBeforeTheThemeTakeItsFont() {
        fonts::registerFonts(); // as the program's entry does first: the family at Qt's default size
        QWidget window;
        auto *content = new QWidget(&window);
        QVERIFY(content->font().pixelSize() != Rada::theme().baseFont.pixelSize());

        Rada::apply();
        const QFont &base = Rada::theme().baseFont;
        QCOMPARE(content->font().pixelSize(), base.pixelSize());
        QCOMPARE(content->font().weight(), base.weight());
        QCOMPARE(content->font().families(), base.families());
        QWidget later;
        QCOMPARE(later.font().pixelSize(), base.pixelSize());
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
