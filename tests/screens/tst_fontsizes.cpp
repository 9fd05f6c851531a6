// Font sizes in logical pixels are that size on every platform: a fractional size (16.5, 15.5) lies
// between its whole neighbours whatever dots per inch the platform turns points into. Run twice by
// ctest: on an ordinary 96-dpi screen and on a 72-dpi one (as on macOS).

#include "theme/Theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScreen>
#include <QTest>

class TestFontSizes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qInfo("screen logical dpi %g", QGuiApplication::primaryScreen()->logicalDotsPerInchY());
        const QByteArray wanted = qgetenv("TOLVANE_EXPECT_DPI");
        if (!wanted.isEmpty())
            QCOMPARE(qRound(theme::fontDpi()), wanted.toInt());
    }

    void sizesInPixels_data() {
        QTest::addColumn<qreal>("px");
        for (qreal px : {11.5, 13.5, 14.5, 15.5, 16.5, 18.0, 20.0, 26.0})
            QTest::newRow(qPrintable(QString::number(px))) << px;
    }
    void sizesInPixels() {
        QFETCH(qreal, px);
        const QFont f = theme::font(px, 600);
        QVERIFY2(qAbs(theme::pixelsOf(f) - px) < 0.01, qPrintable(QString::number(theme::pixelsOf(f))));
        // What the font really resolves to, next to its whole neighbours.
        const int got = QFontInfo(f).pixelSize();
        QVERIFY2(got >= std::floor(px) && got <= std::ceil(px), qPrintable(QString::number(got)));
        const qreal height = QFontMetricsF(f).height();
        const qreal below = QFontMetricsF(theme::font(std::floor(px), 600)).height();
        const qreal above = QFontMetricsF(theme::font(std::floor(px) + 1, 600)).height();
        QVERIFY2(height >= below - 0.01 && height <= above + 0.01,
                 qPrintable(QStringLiteral("%1 between %2 and %3").arg(height).arg(below).arg(above)));
    }
};

// Not QTEST_MAIN: it makes Qt take every screen for 96 dpi, which would hide what this tests.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TestFontSizes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fontsizes.moc"
