// The assets that the library carries: where an asset's name leads, the tray image, and the
// Pretendard family with the weights that the screens use.

#include "Assets.h"
#include "Fonts.h"
#include "platform/Platform.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QTest>

class AssetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void assetNamesLeadToResources_data() {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("path");
        QTest::newRow("sound") << "sounds/new_order.wav"
                               << ":/sounds/new_order.wav";
        QTest::newRow("tray image") << "assets/images/tray.png"
                                    << ":/images/tray.png";
        QTest::newRow("icon") << "assets/icons/hicolor/32x32/apps/tolvane.png"
                              << ":/icons/hicolor/32x32/apps/tolvane.png";
    }
    void assetNamesLeadToResources() {
        QFETCH(QString, asset);
        QFETCH(QString, path);
        QCOMPARE(assets::resourcePath(asset), path);
    }

    void unknownAssetsFail_data() {
        QTest::addColumn<QString>("asset");
        QTest::newRow("missing") << "sounds/none.wav";
        QTest::newRow("empty") << "";
        QTest::newRow("folder") << "sounds";
        QTest::newRow("out of the folder") << "assets/../sounds/new_order.wav";
        QTest::newRow("absolute") << "/etc/passwd";
    }
    void unknownAssetsFail() {
        QFETCH(QString, asset);
        QVERIFY_THROWS_EXCEPTION(platform::ServiceFailure, assets::resourcePath(asset));
    }

    void trayImage() {
        const QImage image(assets::resourcePath(QStringLiteral("assets/images/tray.png")));
        QCOMPARE(image.size(), QSize(64, 64));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);                       // rounded corner
        QCOMPARE(image.pixelColor(8, 32).rgb(), QColor(0x0B8F55).rgb());   // brand green
        QCOMPARE(image.pixelColor(32, 36).rgb(), QColor(Qt::white).rgb()); // the bell
        QVERIFY(!QIcon(QStringLiteral(":/images/tray.png")).pixmap(18, 18).isNull());
    }

    // The pictures read by the program's own PNG reading are pixel for pixel what Qt's reader gives;
    // what is not a PNG (a sound) gives a null picture, not a crash.
    void picturesReadAsQtReadsThem_data() {
        QTest::addColumn<QString>("asset");
        QTest::newRow("tray image") << "images/tray.png";
        for (int size : {16, 32, 128})
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
                << QStringLiteral("icons/hicolor/%1x%1/apps/tolvane.png").arg(size);
    }
    void picturesReadAsQtReadsThem() {
        QFETCH(QString, asset);
        const QImage ours = assets::png(asset);
        const QImage qts(assets::resourcePath(asset), "png");
        QVERIFY(!qts.isNull());
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32), qts.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(assets::png(QStringLiteral("sounds/new_order.wav")).isNull());
    }

    void pretendardWithItsWeights() {
        QCOMPARE(fonts::registerFonts(), QStringLiteral("Pretendard"));
        QCOMPARE(fonts::registerFonts(), QStringLiteral("Pretendard")); // once; a second call is free
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Pretendard")));
        for (int weight : {400, 600, 700, 800, 900}) {
            QFont font(QStringLiteral("Pretendard"), 16);
            font.setWeight(QFont::Weight(weight));
            const QFontInfo info(font);
            QCOMPARE(info.family(), QStringLiteral("Pretendard"));
            QCOMPARE(int(info.weight()), weight);
        }
        // Hangul comes from the family itself.
        QVERIFY(QFontMetrics(QFont(QStringLiteral("Pretendard"))).inFont(QChar(u'주')));
    }
};

QTEST_MAIN(AssetsTest)
#include "tst_assets.moc"
