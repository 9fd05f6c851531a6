// Times as the program writes them: how long ago, told up to hours (the courier's position, the
// stored copy offline) or up to days (the orders list), and the date-time formats of the local time.
// Run in Korean time (TZ=Asia/Seoul).

#include "models/When.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the wording of elapsed times and the date-time formats against tables of expected
// strings. Each _data method fills the rows, and Qt Test runs the method of the same name once for
// each row. The current time is passed in as a fixed value, so the elapsed-time cases do not
// depend on the clock, but the UTC format row needs the process to run in Korean time.
class TestWhen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ago_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("upToHours");
        QTest::addColumn<QString>("upToDays");
        QTest::newRow("59 s") << qint64(59) << u"방금"_s << u"방금"_s;
        // A time ahead of now reads the same as one under a minute old, so no negative count is
        // shown.
        QTest::newRow("3 min in the future") << qint64(-180) << u"방금"_s << u"방금"_s;
        QTest::newRow("1 min") << qint64(60) << u"1분 전"_s << u"1분 전"_s;
        QTest::newRow("2 min 5 s") << qint64(125) << u"2분 전"_s << u"2분 전"_s;
        // Units are cut, not rounded: 3599 s is still 59 minutes, and the hour starts at exactly
        // 3600.
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << u"59분 전"_s << u"59분 전"_s;
        QTest::newRow("60 min") << qint64(3600) << u"1시간 전"_s << u"1시간 전"_s;
        QTest::newRow("75 min") << qint64(75 * 60) << u"1시간 전"_s << u"1시간 전"_s;
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << u"23시간 전"_s << u"23시간 전"_s;
        // From 86400 s on the two columns differ: one keeps counting hours, the other turns to
        // whole days, so 47 h is still 1 day.
        QTest::newRow("24 h") << qint64(24 * 3600) << u"24시간 전"_s << u"1일 전"_s;
        QTest::newRow("25 h") << qint64(25 * 3600) << u"25시간 전"_s << u"1일 전"_s;
        QTest::newRow("47 h") << qint64(47 * 3600) << u"47시간 전"_s << u"1일 전"_s;
        QTest::newRow("3 days") << qint64(72 * 3600) << u"72시간 전"_s << u"3일 전"_s;
    }
    void ago() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, upToHours);
        QFETCH(QString, upToDays);
        const QDateTime now(QDate(2026, 3, 3), QTime(12, 0, 30));
        // A negative secondsAgo puts t after now: -180 gives 12:03:30.
        const QDateTime t = now.addSecs(-secondsAgo);
        // Without a third argument the result must match Largest::hours, which pins the default.
        QCOMPARE(when::ago(t, now), upToHours);
        QCOMPARE(when::ago(t, now, when::Largest::hours), upToHours);
        QCOMPARE(when::ago(t, now, when::Largest::days), upToDays);
    }

    // The formats write the local time, whatever zone the value carries.
    void formats_data() {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<QString>("monthDayTime");
        QTest::addColumn<QString>("shortDayTime");
        QTest::addColumn<QString>("clock");
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 1), QTime(9, 5)) << u"3월 1일 09:05"_s << u"3/1 09:05"_s
                                 << u"09:05"_s;
        // The 59 seconds are dropped, not rounded up to 21:40.
        QTest::newRow("evening, two-digit month") << QDateTime(QDate(2026, 12, 16), QTime(21, 39, 59))
                                                  << u"12월 16일 21:39"_s << u"12/16 21:39"_s << u"21:39"_s;
        // 15:30 UTC plus 9 hours is 00:30 the next day, so the date must move as well as the
        // clock.
        QTest::newRow("UTC, shown in Korean time") << QDateTime(QDate(2026, 3, 1), QTime(15, 30), Qt::UTC)
                                                   << u"3월 2일 00:30"_s << u"3/2 00:30"_s << u"00:30"_s;
    }
    void formats() {
        QFETCH(QDateTime, t);
        QFETCH(QString, monthDayTime);
        QFETCH(QString, shortDayTime);
        QFETCH(QString, clock);
        QCOMPARE(when::monthDayTime(t), monthDayTime);
        QCOMPARE(when::shortDayTime(t), shortDayTime);
        QCOMPARE(when::clock(t), clock);
    }
};

QTEST_GUILESS_MAIN(TestWhen)
#include "tst_when.moc"
