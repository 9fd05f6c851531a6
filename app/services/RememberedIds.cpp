/*
 * Keeps sets of ids per account in memory and mirrors them to one text value in the preferences.
 * The public methods load that text on first use, work on the maps and write the whole value back
 * when they changed something. `_ids` holds the ids with their times and `_order` ranks the
 * accounts for eviction, so a change to one usually needs the other kept in step.
 */
#include "RememberedIds.h"

#include "Log.h"
#include "platform/Platform.h"

#include <QDateTime>

#include <algorithm>

// The stored text: one line per account, least recently written first, each "<id>,<id>,... <name>"
// (ids ascending; the name is the rest of the line, with line breaks in it made spaces). Where ids
// age, each is written "<id>@<seconds since the epoch when it was remembered>"; an id without its
// time (stored before ids aged) counts as remembered when it is read.

RememberedIds::RememberedIds(QString key, int perMart, int marts, std::optional<std::chrono::seconds> maxAge)
    : key(std::move(key)), _perMart(perMart), _marts(marts), _maxAge(maxAge) {}

// Wall-clock time, since stored times are compared again after a restart.
qint64 RememberedIds::_now() { return QDateTime::currentSecsSinceEpoch(); }

void RememberedIds::_load() {
    if (_loaded)
        return;
    // Set before the read, so that a store that throws is not asked again at every call.
    _loaded = true;
    try {
        const QString stored = platform::preferences().text(key).value_or(QString());
        const qint64 now = _now();
        for (const QStringView line : QStringView(stored).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype space = line.indexOf(u' ');
            if (space < 0)
                continue;
            const QString account = line.mid(space + 1).toString();
            QHash<qint64, qint64> &ids = _ids[account];
            for (const QStringView entry : line.left(space).split(u',', Qt::SkipEmptyParts)) {
                const qsizetype at = entry.indexOf(u'@');
                bool ok = false;
                const qint64 id = entry.left(at < 0 ? entry.size() : at).toLongLong(&ok);
                if (!ok)
                    continue;
                bool timed = false;
                const qint64 when = at < 0 ? now : entry.mid(at + 1).toLongLong(&timed);
                // A time that cannot be read, as in "12@x", counts as now: the id is kept for a
                // full `maxAge` rather than lost.
                ids.insert(id, at < 0 || !timed ? now : when);
            }
            // An account met on two lines gets the ids of both and the rank of the later one.
            _order.removeAll(account);
            _order.append(account);
        }
    } catch (const std::exception &) {
        swallowed(lcApp(), "reading the remembered orders");
    }
}

// Only drops the ids from memory; the caller has to save.
bool RememberedIds::_expire() {
    if (!_maxAge)
        return false;
    // With an age of 3600 and now at 10000, the limit is 6400: an id from 6400 stays, one from
    // 6399 goes.
    const qint64 oldest = _now() - _maxAge->count();
    bool any = false;
    for (auto &ids : _ids)
        any |= ids.removeIf([oldest](const auto &it) { return it.value() < oldest; }) > 0;
    return any;
}

bool RememberedIds::contains(const QString &account, qint64 id) {
    _load();
    if (_expire())
        _save();
    // Looked up without `[]`, which would insert an empty entry for an unknown account.
    const auto it = _ids.constFind(account);
    return it != _ids.constEnd() && it->contains(id);
}

QList<qint64> RememberedIds::of(const QString &account) {
    _load();
    if (_expire())
        _save();
    const QHash<qint64, qint64> ids = _ids.value(account);
    QList<qint64> sorted = ids.keys();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void RememberedIds::add(const QString &account, const QList<qint64> &ids) {
    _load();
    _expire();
    QHash<qint64, qint64> &kept = _ids[account];
    const qint64 now = _now();
    // An id already held gets the new time, so its age starts again.
    for (const qint64 id : ids)
        kept.insert(id, now);
    if (kept.size() > _perMart) {
        // Ids grow with time: the smallest are the oldest orders.
        QList<qint64> sorted = kept.keys();
        std::sort(sorted.begin(), sorted.end());
        // With 403 ids and a limit of 400, the three smallest go, even if they were added just
        // now.
        for (auto it = sorted.cbegin(); it != sorted.cend() - _perMart; ++it)
            kept.remove(*it);
    }
    _order.removeAll(account);
    _order.append(account);
    // The account just written stands last, so the one written longest ago goes first.
    while (_order.size() > _marts)
        _ids.remove(_order.takeFirst());
    _save();
}

// Leaves the account's rank as it was; an unknown account causes no write.
void RememberedIds::remove(const QString &account, const QList<qint64> &ids) {
    _load();
    const auto it = _ids.find(account);
    if (it == _ids.end())
        return;
    for (const qint64 id : ids)
        it->remove(id);
    _save();
}

void RememberedIds::clear() {
    _load();
    if (_ids.isEmpty())
        return;
    _ids.clear();
    _order.clear();
    _save();
}

void RememberedIds::carryOver(const QString &from, const QString &to) {
    _load();
    if (from == to || !_ids.contains(from) || !_ids.value(to).isEmpty())
        return;
    // The ids keep their times, so moving them does not prolong their life.
    _ids.insert(to, _ids.take(from));
    _order.removeAll(from);
    _order.removeAll(to);
    _order.append(to);
    _save();
}

void RememberedIds::_save() {
    QString text;
    for (const QString &account : std::as_const(_order)) {
        const QHash<qint64, qint64> ids = _ids.value(account);
        // An account left without ids gets no line and is therefore gone after a restart.
        if (ids.isEmpty())
            continue;
        QList<qint64> sorted = ids.keys();
        std::sort(sorted.begin(), sorted.end());
        QStringList entries;
        for (const qint64 id : sorted)
            entries << (_maxAge ? QStringLiteral("%1@%2").arg(id).arg(ids.value(id)) : QString::number(id));
        QString name = account;
        // A line break in the name would cut the record in two at the next load; spaces are
        // harmless, as only the first one on a line separates.
        name.replace(u'\n', u' ').replace(u'\r', u' ');
        text += entries.join(u',') + u' ' + name + u'\n';
    }
    try {
        platform::preferences().setText(key, text);
    } catch (const std::exception &) {
        swallowed(lcApp(), "storing the remembered orders");
    }
}
