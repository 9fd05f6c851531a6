#include "Money.h"

#include <QLocale>

namespace money {

QString grouped(qint64 amount) {
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(amount);
}

QString won(qint64 amount) { return grouped(amount) + QStringLiteral("원"); }

} // namespace money
