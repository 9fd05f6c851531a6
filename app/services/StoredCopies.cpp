/*
 * Keeps each list answer in the preferences as one JSON entry, with the arrival time in `at` and
 * the answer itself in `v`. Reading goes through `cached`, which checks that wrapper, and then
 * through a typed reader that builds the orders or products from it. An exception on either path
 * is logged and ends as no copy, while clearing the copies lets exceptions through to its caller.
 */
#include "StoredCopies.h"

#include "Log.h"
#include "platform/Platform.h"

#include <exception>
#include <utility>

void StoredCopies::_cache(const QString &name, const json::Document &answer) {
    try {
        // The answer goes in as raw JSON, not as a quoted string, so that `cached` finds an object
        // under `v`.
        const QByteArray entry = json::OrderedObject()
                                     .text(QLatin1StringView("at"), json::localIso(QDateTime::currentDateTime()))
                                     .raw(QLatin1StringView("v"), answer.toJson())
                                     .toJson();
        platform::preferences().setText(cachePrefix + name, QString::fromUtf8(entry));
    } catch (const std::exception &) {
        swallowed(lcApi(), "storing the list's copy");
    }
}

std::optional<StoredCopies::Stored> StoredCopies::cached(const QString &name) {
    try {
        const auto stored = platform::preferences().text(cachePrefix + name);
        if (!stored)
            return std::nullopt;
        std::optional<json::Document> doc = json::Document::parse(stored->toUtf8());
        if (!doc)
            return std::nullopt;
        const json::Object entry = doc->object();
        const json::Value at = entry.value(QLatin1StringView("at"));
        const json::Value v = entry.value(QLatin1StringView("v"));
        // `Stored::answer()` takes `v` as an object without checking it again, so an entry with
        // any other kind of value is turned away here.
        if (json::absent(at) || !v.isObject())
            return std::nullopt;
        const auto when = json::dateTimeOf(at);
        if (!when)
            return std::nullopt;
        // The whole entry moves into the result, so this must stay the last use of `doc`.
        return Stored{*when, std::move(*doc)};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading a stored copy");
        return std::nullopt;
    }
}

std::optional<QPair<QDateTime, OrderPage>> StoredCopies::cachedOrders() {
    const auto entry = cached(QStringLiteral("orders"));
    if (!entry)
        return std::nullopt;
    try {
        return QPair<QDateTime, OrderPage>{entry->at, OrderPage::fromJson(entry->answer())};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading the stored orders");
        return std::nullopt; // a stored answer that no longer reads is no copy at all
    }
}

std::optional<QPair<QDateTime, QList<MartProduct>>> StoredCopies::cachedProducts() {
    const auto entry = cached(QStringLiteral("products"));
    if (!entry)
        return std::nullopt;
    try {
        // An exception while reading the items gives up the whole list; no partial list is
        // returned.
        return QPair<QDateTime, QList<MartProduct>>{
            entry->at, json::records<MartProduct>(entry->answer(), QLatin1StringView("items"))};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading the stored products");
        return std::nullopt;
    }
}

void StoredCopies::forgetAll() {
    auto &prefs = platform::preferences();
    // Matching by prefix also removes copies under names that have no typed reader here, and
    // leaves keys such as `rada.token` alone.
    for (const QString &key : prefs.keys())
        if (key.startsWith(cachePrefix))
            prefs.remove(key);
}
