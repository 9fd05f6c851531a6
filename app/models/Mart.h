#pragma once
// The mart's own data as the server keeps it: its profile and contract, and its order settings with
// the weekly order hours. Read with the common reading rules (Json.h).

#include "CoreExport.h"

#include "Json.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The mart's profile.
struct CORE_EXPORT MartInfo {
    QString name;
    QString phone; // JSON `tel`
    QString contractStart;
    QString contractEnd;
    std::optional<qint64> contractDaysLeft;

    static MartInfo fromJson(const json::Object &o);
    bool hasContract() const { return !contractStart.isEmpty() && !contractEnd.isEmpty(); }
    bool operator==(const MartInfo &) const = default;
};

// The order hours of one day of the week.
struct CORE_EXPORT OrderHour {
    int day = 0; // 0 to 6, as the server numbers the days
    QString open = QStringLiteral("09:00");
    QString close = QStringLiteral("22:00");
    bool closed = false;

    static OrderHour fromJson(const json::Object &o);
    // {"day","open","close","closed"} in that order, as UTF-8.
    QByteArray toJson() const;
    bool operator==(const OrderHour &) const = default;
};

struct CORE_EXPORT MartSettings {
    qint64 minOrder = 0;
    qint64 deliveryFee = 0;
    bool delivers = true;        // only the JSON value false gives no
    QList<OrderHour> orderHours; // as the server sent them
    QStringList dongs;           // kept, never shown or sent back
    qint64 prepMin = 0;
    qint64 prepExtraMin = 0;
    bool autoAccept = false;
    bool bagOffer = false;
    qint64 bagPrice = 0;
    bool iceOffer = false;
    qint64 icePrice = 0;

    // The values the settings screen can change; the ones left empty are kept.
    struct Changes {
        std::optional<qint64> minOrder;
        std::optional<qint64> deliveryFee;
        std::optional<bool> delivers;
        std::optional<qint64> prepMin;
        std::optional<qint64> prepExtraMin;
        std::optional<bool> autoAccept;
    };

    static MartSettings fromJson(const json::Object &o);
    // Exactly seven days, 0 to 6: the last entry of `orderHours` for each day, else open 09:00 to 22:00.
    QList<OrderHour> sevenDays() const;
    // s.copyWith({.delivers = false, .prepMin = 15})
    MartSettings copyWith(const Changes &c) const;
    // The body of saving the settings, as UTF-8: min_order, delivery_fee, delivers, order_hours (the
    // seven days), prep_min, prep_extra_min, auto_accept, bag_offer, bag_price, ice_offer, ice_price.
    QByteArray toJson() const;

    bool operator==(const MartSettings &) const = default;
};
