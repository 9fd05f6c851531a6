#include "RememberedIds.h"

#include "Log.h"
#include "platform/Platform.h"

#include <algorithm>

// The stored text: one line per mart, least recently written first, each "<id>,<id>,... <mart name>"
// (ids ascending; the name is the rest of the line, with line breaks in it made spaces).

RememberedIds::RememberedIds(QString key, int perMart, int marts)
    : key(std::move(key)), _perMart(perMart), _marts(marts) {}

void RememberedIds::_load() {
    if (_loaded)
        return;
    _loaded = true;
    try {
        const QString stored = platform::preferences().text(key).value_or(QString());
        for (const QStringView line : QStringView(stored).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype space = line.indexOf(u' ');
            if (space < 0)
                continue;
            const QString mart = line.mid(space + 1).toString();
            QSet<qint64> &ids = _ids[mart];
            for (const QStringView number : line.left(space).split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = number.toLongLong(&ok);
                if (ok)
                    ids.insert(id);
            }
            _order.removeAll(mart);
            _order.append(mart);
        }
    } catch (const std::exception &) {
        swallowed(lcApp(), "reading the remembered orders");
    }
}

bool RememberedIds::contains(const QString &mart, qint64 id) {
    _load();
    const auto it = _ids.constFind(mart);
    return it != _ids.constEnd() && it->contains(id);
}

QList<qint64> RememberedIds::of(const QString &mart) {
    _load();
    const QSet<qint64> ids = _ids.value(mart);
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void RememberedIds::add(const QString &mart, const QList<qint64> &ids) {
    _load();
    QSet<qint64> &kept = _ids[mart];
    for (const qint64 id : ids)
        kept.insert(id);
    if (kept.size() > _perMart) {
        // Ids grow with time: the smallest are the oldest orders.
        QList<qint64> sorted(kept.begin(), kept.end());
        std::sort(sorted.begin(), sorted.end());
        kept = QSet<qint64>(sorted.end() - _perMart, sorted.end());
    }
    _order.removeAll(mart);
    _order.append(mart);
    while (_order.size() > _marts)
        _ids.remove(_order.takeFirst());
    _save();
}

void RememberedIds::remove(const QString &mart, const QList<qint64> &ids) {
    _load();
    const auto it = _ids.find(mart);
    if (it == _ids.end())
        return;
    for (const qint64 id : ids)
        it->remove(id);
    _save();
}

void RememberedIds::_save() {
    QString text;
    for (const QString &mart : std::as_const(_order)) {
        QStringList numbers;
        for (const qint64 id : of(mart))
            numbers << QString::number(id);
        QString name = mart;
        name.replace(u'\n', u' ').replace(u'\r', u' ');
        text += numbers.join(u',') + u' ' + name + u'\n';
    }
    try {
        platform::preferences().setText(key, text);
    } catch (const std::exception &) {
        swallowed(lcApp(), "storing the remembered orders");
    }
}
