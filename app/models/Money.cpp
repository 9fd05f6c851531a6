/*
 * Formats won amounts with a fixed Korean locale and reads typed ones back.
 */
#include "Money.h"

#include <QLocale>

namespace money {

QString grouped(qint64 amount) {
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(amount);
}

QString won(qint64 amount) { return grouped(amount) + QStringLiteral("원"); }

std::optional<qint64> typed(const QString &text) {
    QString digits;
    // Sign and decimal point go too: "-3,000" gives 3000 and "1.5" gives 15.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (digits.isEmpty() || !ok)
        return std::nullopt;
    return value;
}

} // namespace money
