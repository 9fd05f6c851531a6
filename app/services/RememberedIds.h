#pragma once
// Order ids that this computer has already dealt with in one way (alerted for, printed), per account,
// kept in the preferences so that a restart never does it twice. One preferences key holds the ids of
// every account; each keeps only its newest `perMart` ids and the store only the accounts written
// most recently, so the value stays small. With a `maxAge`, an id is forgotten that long after it was
// remembered (the slips waiting to be printed: an hour later, an order is no longer worth a slip).
//
//     RememberedIds alerted(QStringLiteral("watch.alerted"));
//     if (!alerted.contains(account, id)) { ...; alerted.add(account, {id}); }
//
// Failures of the preferences store are swallowed: the ids are then remembered for this run only.

#include "CoreExport.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class CORE_EXPORT RememberedIds {
public:
    explicit RememberedIds(QString key, int perMart = 400, int marts = 8,
                           std::optional<std::chrono::seconds> maxAge = std::nullopt);

    bool contains(const QString &account, qint64 id);
    // Remembers `ids` for `account` and writes the store.
    void add(const QString &account, const QList<qint64> &ids);
    // Forgets `ids` for `account` and writes the store.
    void remove(const QString &account, const QList<qint64> &ids);
    // Forgets every id of every account.
    void clear();
    // The remembered ids of `account`, ascending.
    QList<qint64> of(const QString &account);
    // The ids remembered under `from` (an earlier key of the same account) move to `to`, when `to`
    // holds none yet: once.
    void carryOver(const QString &from, const QString &to);

    const QString key;

private:
    void _load();
    void _save();
    // Forgets the ids older than `maxAge` (true when any went).
    bool _expire();
    static qint64 _now();

    const int _perMart;
    const int _marts;
    const std::optional<std::chrono::seconds> _maxAge;
    bool _loaded = false;
    QHash<QString, QHash<qint64, qint64>> _ids; // account → id → when it was remembered (seconds)
    QStringList _order;                         // accounts, most recently written last
};
