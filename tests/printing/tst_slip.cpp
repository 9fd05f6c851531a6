// Order slips printed to PDF through the program's printing (the slip drawn on a QPrinter on a
// thread of its own), for a delivery order with a memo and extras, a pickup order, an order of 30
// lines and a line with a very long name, on a 58 mm and an 80 mm roll and on A4. The pages are
// read back with poppler's pdftotext and pdfinfo: every part of the slip is there, the page has the
// paper's width (a roll as long as its slip), and no word stands beyond the printable width. The
// pages are also turned into pictures (pdftoppm) under the build tree, to look at.

#include "Await.h"
#include "FakePlatform.h"

#include "Fonts.h"
#include "models/Money.h"
#include "printing/QtPrinting.h"
#include "printing/Slip.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Paper)

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;

RadaOrder delivery() {
    RadaOrder o;
    o.id = 4127;
    o.createdAt = QDateTime(QDate(2026, 12, 16), QTime(9, 39));
    o.address = u"서울 마포구 망원로 52, 한울빌라 302호"_s;
    o.recipient = u"김하나"_s;
    o.phone = u"010-1234-5678"_s;
    o.memo = u"문 앞에 두고 벨 눌러 주세요"_s;
    o.items = {OrderItem{u"신라면"_s, u"120g"_s, 2, 1200, {}}, OrderItem{u"서울우유"_s, u"1L"_s, 1, 2900, {}}};
    o.wantBag = true;
    o.wantIce = true;
    o.extraFee = 600;
    o.deliveryFee = 3000;
    o.total = 2400 + 2900 + 600 + 3000;
    return o;
}

RadaOrder pickup() {
    RadaOrder o = delivery();
    o.id = 4128;
    o.pickup = true;
    o.address.clear();
    o.memo.clear();
    o.wantBag = o.wantIce = false;
    o.extraFee = 0;
    o.deliveryFee = 0;
    o.total = 5300;
    return o;
}

RadaOrder thirtyLines() {
    RadaOrder o = delivery();
    o.id = 4129;
    o.items.clear();
    o.total = 3600;
    for (int k = 1; k <= 30; ++k) {
        o.items << OrderItem{u"상품%1"_s.arg(k), u"%1개입"_s.arg(k), k % 3 + 1, 100 * k, {}};
        o.total += (k % 3 + 1) * 100 * k;
    }
    return o;
}

const QString longName = u"유기농무농약국내산친환경햇살가득제주감귤선물세트특대과프리미엄에디션한정판매"_s;

RadaOrder longLine() {
    RadaOrder o = pickup();
    o.id = 4130;
    o.items = {OrderItem{longName, u"5kg"_s, 1, 39900, {}}};
    o.total = 39900;
    return o;
}

QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestSlip : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    QTemporaryDir dir;

    // The order's slip as a PDF through the program's printing; the file's path.
    QString printed(const RadaOrder &o, Paper paper, bool again, const QString &name) {
        QtPrinting printing;
        printing.pdfFile = dir.filePath(name + u".pdf"_s);
        std::optional<QString> answer;
        printing.print(Printing::Job{o, u"한울 동네마트 망원점"_s, again, QString(), paper},
                       [&answer](QString why) { answer = why; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000); }();
        if (answer)
            [&] { QCOMPARE(*answer, QString()); }();
        return printing.pdfFile;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        fonts::registerFonts();
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("poppler-utils is not installed");
        QVERIFY(dir.isValid());
        fakes = FakePlatform::install();
    }

    void slipsOnEveryPaper_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Paper>("paper");
        const QList<QPair<QString, Paper>> papers{
            {u"58"_s, Paper::roll58}, {u"80"_s, Paper::roll80}, {u"a4"_s, Paper::a4}};
        for (const QString &kind : {u"delivery"_s, u"pickup"_s, u"thirty"_s, u"long"_s})
            for (const auto &[name, paper] : papers)
                QTest::newRow(qPrintable(kind + u'-' + name)) << kind << paper;
    }

    void slipsOnEveryPaper() {
        QFETCH(QString, kind);
        QFETCH(Paper, paper);
        const RadaOrder o = kind == u"delivery" ? delivery()
                            : kind == u"pickup" ? pickup()
                            : kind == u"thirty" ? thirtyLines()
                                                : longLine();
        const bool again = kind == u"pickup";
        const QString name = u"slip-%1-%2"_s.arg(kind, QString::fromLatin1(QTest::currentDataTag()).section(u'-', 1));
        const QString pdf = printed(o, paper, again, name);
        if (QTest::currentTestFailed())
            return;

        // A picture of the first page, to look at.
        const QString shots = QStringLiteral(TOLVANE_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"110"_s, u"-singlefile"_s, pdf, shots + u'/' + name});

        // The page: the paper's width; a roll as long as its slip, A4 as A4.
        const QString info = run(u"pdfinfo"_s, {pdf});
        const auto size = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
        QCOMPARE(qRound(width / pointsPerMm), qRound(Slip::paperMm(paper).width()));
        const int pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt();
        if (paper == Paper::a4) {
            QCOMPARE(qRound(height / pointsPerMm), 297);
            QCOMPARE(pages, 1);
        } else {
            QCOMPARE(pages, 1);
            QVERIFY2(height > 60 * pointsPerMm, qPrintable(info));
            if (kind == u"thirty")
                QVERIFY2(height > 150 * pointsPerMm, qPrintable(info)); // thirty lines make a long slip
        }

        // The text, every part of it.
        const QString text = run(u"pdftotext"_s, {u"-raw"_s, pdf, u"-"_s}); // in the order drawn
        // (Qt's PDF writer leaves the hyphen and the colon of the bundled face out of the text it
        // records for copying, though it draws them: both are left out on both sides.)
        static const QRegularExpression skipped(u"[\\s:-]"_s);
        const QString flat = QString(text).remove(skipped);
        const auto has = [&flat](const QString &part) { return flat.contains(QString(part).remove(skipped)); };
        QStringList parts{u"한울 동네마트 망원점"_s,
                          o.no(),
                          u"12월 16일 09:39"_s,
                          u"받는 분"_s,
                          o.recipientLine(),
                          u"상품 가격"_s,
                          u"합계"_s,
                          u"만나서 결제"_s,
                          money::won(o.total)};
        for (const OrderItem &item : o.items)
            parts << item.name + item.size << money::won(item.amount());
        if (o.pickup)
            parts << u"직접 수령"_s;
        else
            parts << u"배달"_s << o.address << u"배달비"_s << money::won(o.deliveryFee);
        if (!o.memo.isEmpty())
            parts << u"요청"_s << o.memo;
        if (!o.extrasLine().isEmpty())
            parts << u"봉투 · 아이스팩 함께 넣어 주세요"_s << money::won(o.extraFee);
        if (again)
            parts << u"다시 인쇄"_s;
        for (const QString &part : std::as_const(parts))
            QVERIFY2(has(part), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(part, text)));
        QCOMPARE(flat.contains(u"배달비"_s), !o.pickup);
        QCOMPARE(flat.contains(u"다시인쇄"_s), again);

        // Nothing beyond the printable width: every word's box inside it.
        const double margin = (Slip::paperMm(paper).width() - Slip::printableMm(paper)) / 2 * pointsPerMm;
        const QString boxes = run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""_s);
        int words = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            ++words;
            QVERIFY2(m.captured(1).toDouble() >= margin - 1.5 && m.captured(2).toDouble() <= width - margin + 1.5,
                     qPrintable(m.captured(0)));
        }
        QVERIFY(words > 10);
    }

    // An A4 sheet too short for an order goes on over a second one.
    void longOrderGoesOnOverSheets() {
        RadaOrder o = thirtyLines();
        for (int k = 31; k <= 90; ++k)
            o.items << OrderItem{u"상품%1"_s.arg(k), QString(), 1, 100, {}};
        const QString pdf = printed(o, Paper::a4, false, u"slip-ninety-a4"_s);
        const QString info = run(u"pdfinfo"_s, {pdf});
        QVERIFY2(QRegularExpression(u"Pages:\\s+([2-9])"_s).match(info).hasMatch(), qPrintable(info));
        const QString text = run(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY(text.contains(u"상품90"_s));
        QVERIFY(text.contains(u"합계"_s));
    }
};

QTEST_MAIN(TestSlip)
#include "tst_slip.moc"
