// The text label remembers the heights it measured: it answers as Qt's label does for every width,
// and follows a new text, font or margin at once (never a height measured for what it showed before).

#include "widgets/Text.h"

#include <QTest>

#include <memory>

class TestText : public QObject {
    Q_OBJECT

    // Qt's own label, set up as `label` is: the heights to expect.
    static int expected(const QLabel &label, int width) {
        QLabel plain(label.text());
        plain.setFont(label.font());
        plain.setWordWrap(label.wordWrap());
        plain.setContentsMargins(label.contentsMargins());
        plain.setIndent(label.indent());
        return plain.heightForWidth(width);
    }

private Q_SLOTS:
    void wrappingHeightsFollowWhatItShows() {
        QFont font;
        font.setPixelSize(16);
        std::unique_ptr<QLabel> label(
            ui::label(QStringLiteral("계산대에 두고 주문을 받는 프로그램이에요. ").repeated(4), font, Qt::black));
        label->setWordWrap(true);
        QVERIFY(label->hasHeightForWidth());
        const QList<int> widths{380, 200, 380, 120, 200, 600, 380, 90, 1000, 120};
        for (int width : widths) // more widths than it remembers, and some asked again
            QCOMPARE(label->heightForWidth(width), expected(*label, width));
        QVERIFY(label->heightForWidth(120) > label->heightForWidth(380));

        const int before = label->heightForWidth(200);
        label->setText(QStringLiteral("짧게"));
        QCOMPARE(label->heightForWidth(200), expected(*label, 200));
        QVERIFY(label->heightForWidth(200) < before);

        label->setText(QStringLiteral("계산대에 두고 주문을 받는 프로그램이에요. ").repeated(4));
        const int small = label->heightForWidth(200);
        font.setPixelSize(28);
        label->setFont(font);
        QCOMPARE(label->heightForWidth(200), expected(*label, 200));
        QVERIFY(label->heightForWidth(200) > small);

        label->setContentsMargins(0, 10, 0, 10);
        QCOMPARE(label->heightForWidth(200), expected(*label, 200));
        label->setWordWrap(false);
        QCOMPARE(label->heightForWidth(200), expected(*label, 200));
    }
};

QTEST_MAIN(TestText)
#include "tst_text.moc"
