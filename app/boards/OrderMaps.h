#pragma once
// The maps of the orders screen, without a widget: the big map's zoom level, the size of the big
// map's image, the destinations whose map failed (the pane leaves their map out from then on), the
// last map image loaded per order (shown under a spinner while a new one loads), and the pace of
// the wheel over the big map. One object lives as long as the orders screen; the order detail hands
// it to each map area it makes, and the dialog of the big map uses the same.

#include "CoreExport.h"
#include "models/Order.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>

class CORE_EXPORT OrderMaps final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int level READ level NOTIFY levelChanged)
public:
    static constexpr int minLevel = 1;
    static constexpr int maxLevel = 8;

    explicit OrderMaps(QObject *parent = nullptr) : QObject(parent) {}

    // The big map's level: 1 (closest) to 8; 3 at first.
    int level() const { return _level; }
    // Moves the level by `step`, held within its bounds; true when it changed.
    bool zoom(int step);
    void setLevel(int level);

    // The big map's last requested image size.
    QSize bigSize() const { return _bigSize; }
    void setBigSize(QSize size) { _bigSize = size; }

    // The map of `o`'s destination failed once: it is left out from then on.
    bool isDead(const RadaOrder &o) const { return _dead.contains(keyOf(o)); }
    // Notes the failure; true when it was not known (`died` is then signalled).
    bool markDead(const RadaOrder &o);

    // The address of the last map image loaded for order `orderId`, or the empty text.
    QString lastImage(qint64 orderId) const { return _last.value(orderId); }
    void setLastImage(qint64 orderId, const QString &url) { _last.insert(orderId, url); }

    // A wheel step at `now` zooms at most once per 180 ms: true when this one does (it is noted).
    bool wheelStep(const QDateTime &now);

    // step × (x ÷ step rounded up), held within lo and hi.
    static int snap(int step, int lo, int hi, qreal x);
    // The key of a destination's map: its image at the endpoint's default size and level.
    static QString keyOf(const RadaOrder &o);

Q_SIGNALS:
    void levelChanged(int level);
    // A destination's map failed for the first time.
    void died();

private:
    int _level = 3;
    QSize _bigSize{1100, 600};
    QSet<QString> _dead;
    QHash<qint64, QString> _last;
    QDateTime _lastWheel = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
};
