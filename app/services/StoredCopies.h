#pragma once
// The API client's stored copies: the last answers of the order and product lists, kept in the
// preferences under "rada.cache.{name}" with the time they arrived, for use offline.

#include "CoreExport.h"
#include "models/Json.h"
#include "models/Order.h"
#include "models/Product.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class CORE_EXPORT StoredCopies {
public:
    static inline const QString cachePrefix = QStringLiteral("rada.cache.");

    // A stored answer: when it was stored, and the stored entry whose `v` is the answer object.
    struct Stored {
        QDateTime at;
        json::Document entry;
        json::Object answer() const { return entry.object().value(QLatin1StringView("v")).toObject(); }
    };
    // Stores `answer` as the copy named `name`, with the time now; a store that fails is logged.
    void _cache(const QString &name, const json::Document &answer);
    // The copy named `name`; nothing when there is none or it does not read as one.
    std::optional<Stored> cached(const QString &name);
    std::optional<QPair<QDateTime, OrderPage>> cachedOrders();
    std::optional<QPair<QDateTime, QList<MartProduct>>> cachedProducts();
    // Every stored copy goes (a sign-out: the next account is never shown them).
    void forgetAll();
};
