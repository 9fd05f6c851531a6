// Date-times read in a zone with daylight saving (TZ=Europe/Berlin, set by ctest): on the days the
// clocks change, and on the days around them, every reading must agree with Qt's own conversion to
// local time, for times with a zone and for wall-clock times alike.

#include "models/Json.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLocalTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 3600);
        QCOMPARE(QDateTime(QDate(2025, 7, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 7200);
    }

    void days_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("winter day") << QDate(2025, 1, 15);
        QTest::newRow("clocks go forward") << QDate(2025, 3, 30);
        QTest::newRow("day after") << QDate(2025, 3, 31);
        QTest::newRow("summer day") << QDate(2025, 7, 15);
        QTest::newRow("day before going back") << QDate(2025, 10, 25);
        QTest::newRow("clocks go back") << QDate(2025, 10, 26);
        QTest::newRow("winter again") << QDate(2025, 10, 27);
    }

    // Every 10 minutes of the day, as an instant in UTC and as a local wall-clock time.
    void days() {
        QFETCH(QDate, day);
        for (int minute = 0; minute < 24 * 60; minute += 10) {
            const QTime t(minute / 60, minute % 60);

            const QDateTime utc(day, t, Qt::UTC);
            const QDateTime qtLocal = utc.toLocalTime();
            const QString zoned = day.toString(Qt::ISODate) + u'T' + t.toString(u"HH:mm"_s) + u'Z';
            const auto read = json::parseDateTime(zoned);
            QVERIFY2(read, qPrintable(zoned));
            QCOMPARE(read->toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
            QCOMPARE(read->offsetFromUtc(), qtLocal.offsetFromUtc());
            QCOMPARE(read->time(), qtLocal.time());
            QCOMPARE(read->date(), qtLocal.date());

            const QDateTime wall(day, t, Qt::LocalTime);
            const QString plain = day.toString(Qt::ISODate) + u' ' + t.toString(u"HH:mm"_s);
            const auto readWall = json::parseDateTime(plain);
            QVERIFY2(readWall, qPrintable(plain));
            QCOMPARE(readWall->toMSecsSinceEpoch(), wall.toMSecsSinceEpoch());
            QCOMPARE(readWall->time(), wall.time());
            QCOMPARE(readWall->offsetFromUtc(), wall.offsetFromUtc());
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_localtime.moc"
