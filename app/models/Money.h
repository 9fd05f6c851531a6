#pragma once
// Amounts of whole Korean won as the program writes them: thousands grouped by commas ("#,###"),
// 0 as "0", and with "원" directly after the number where an amount stands alone.

#include "CoreExport.h"

#include <QString>

#include <optional>

namespace money {

// 12500 → "12,500"; 0 → "0"; -3000 → "-3,000".
CORE_EXPORT QString grouped(qint64 amount);
// 12500 → "12,500원".
CORE_EXPORT QString won(qint64 amount);
// An amount as the owner typed it: its digits (every other character dropped) as a whole number;
// none when there are no digits or too many for a 64-bit number. "1,500원" → 1500.
CORE_EXPORT std::optional<qint64> typed(const QString &text);

} // namespace money
