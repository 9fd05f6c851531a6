/*
 * Words ages and moments in Korean; the date formats share one helper that converts to local time
 * and ignores the system's language.
 */
#include "When.h"

#include <QLocale>

namespace when {

namespace {

QString localText(const QDateTime &t, const QString &format) {
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(t.toLocalTime(), format);
}

} // namespace

QString ago(const QDateTime &t, const QDateTime &now, Largest largest) {
    // 119 seconds give 1 minute; a `t` later than `now` gives zero or less and ends in the first
    // case.
    const qint64 m = t.secsTo(now) / 60; // whole minutes, truncated toward zero
    if (m < 1)
        return QStringLiteral("방금");
    if (m < 60)
        return QStringLiteral("%1분 전").arg(m);
    // 1500 minutes give "25시간 전" with Largest::hours, but "1일 전" with Largest::days.
    if (largest == Largest::hours || m < 24 * 60)
        return QStringLiteral("%1시간 전").arg(m / 60);
    return QStringLiteral("%1일 전").arg(m / (24 * 60));
}

QString monthDayTime(const QDateTime &t) { return localText(t, QStringLiteral("M월 d일 HH:mm")); }

QString shortDayTime(const QDateTime &t) { return localText(t, QStringLiteral("M/d HH:mm")); }

QString clock(const QDateTime &t) { return localText(t, QStringLiteral("HH:mm")); }

} // namespace when
