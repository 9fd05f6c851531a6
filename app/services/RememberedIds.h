#pragma once
// Order ids that this computer has already dealt with in one way (alerted for, printed), per mart,
// kept in the preferences so that a restart never does it twice. One preferences key holds the ids of
// every mart as a JSON object {"<mart name>": [ids, ascending]}; each mart keeps only its newest
// `perMart` ids and the store only the marts written most recently, so the value stays small.
//
//     RememberedIds alerted(QStringLiteral("watch.alerted"));
//     if (!alerted.contains(mart, id)) { ...; alerted.add(mart, {id}); }
//
// Failures of the preferences store are swallowed: the ids are then remembered for this run only.

#include "CoreExport.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class CORE_EXPORT RememberedIds {
public:
    explicit RememberedIds(QString key, int perMart = 400, int marts = 8);

    bool contains(const QString &mart, qint64 id);
    // Remembers `ids` for `mart` and writes the store.
    void add(const QString &mart, const QList<qint64> &ids);
    // Forgets `ids` for `mart` and writes the store.
    void remove(const QString &mart, const QList<qint64> &ids);
    // The remembered ids of `mart`, ascending.
    QList<qint64> of(const QString &mart);

    const QString key;

private:
    void _load();
    void _save();

    const int _perMart;
    const int _marts;
    bool _loaded = false;
    QHash<QString, QSet<qint64>> _ids;
    QStringList _order; // marts, most recently written last
};
