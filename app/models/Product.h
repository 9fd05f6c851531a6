#pragma once
// A product of the mart's catalogue as the server keeps it, read with the common reading rules.

#include "CoreExport.h"

#include "Json.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct CORE_EXPORT MartProduct {
    qint64 id = 0; // 0 for a product not yet created
    QString name;
    QString size;
    qint64 price = 0;    // regular price in won
    bool inStock = true; // only the JSON value false makes a product out of stock
    QString photoUrl;    // the approved photo
    qint64 sort = 0;
    QString photoStatus;
    QString photoSource;
    QString photoPending; // an uploaded photo waiting for review
    qint64 salePrice = 0;
    std::optional<QDateTime> saleFrom;
    std::optional<QDateTime> saleTo;
    bool onSale = false;
    qint64 priceNow = 0; // `price_now`, else `price`

    static MartProduct fromJson(const json::Object &o);

    // An uploaded photo waits for review and there is no approved one.
    bool photoWaiting() const { return photoUrl.isEmpty() && !photoPending.isEmpty(); }
    // The approved photo, else the waiting one (may be empty).
    QString shownPhoto() const { return photoUrl.isEmpty() ? photoPending : photoUrl; }

    // The request body: {"name","size","price","in_stock","photo_url","sort"} in that order, as UTF-8.
    QByteArray toJson() const;
    // This product with the values given changed.
    MartProduct copyWith(std::optional<bool> inStock = std::nullopt, std::optional<qint64> price = std::nullopt) const;

    bool operator==(const MartProduct &) const = default;
};
