/*
 * Keeps this computer's settings in memory and moves them to and from the preferences through one
 * table. A row holds three functions built from a key, a default and a getter and setter, so the
 * constructor, `load` and `save` are plain loops over `table()`. Values reach the fields through
 * the setters and `assign`, which signals a change only. Starting with the computer stands outside
 * the table: its value comes from `autostart`.
 */
#include "LocalSettings.h"

#include "Autostart.h"
#include "Log.h"
#include "models/Json.h"
#include "platform/Platform.h"

#include <algorithm>
#include <functional>

namespace {

using Group = LocalSettings::Group;

// These names are what `paperFrom` reads back; a name changed here alone would be read as
// `roll80`.
QString paperName(Paper p) {
    switch (p) {
    case Paper::roll58:
        return QStringLiteral("58");
    case Paper::a4:
        return QStringLiteral("a4");
    case Paper::roll80:
        break;
    }
    return QStringLiteral("80");
}

// An unknown name reads as `roll80` and does not throw. The match is exact: "A4" gives `roll80`
// too.
Paper paperFrom(const QString &name) {
    if (name == u"58")
        return Paper::roll58;
    if (name == u"a4")
        return Paper::a4;
    return Paper::roll80;
}

// How a value of each type is kept in the preferences: absent gives nothing, a value that does not
// read as its type throws (the store's failure), as the store itself does.
std::optional<bool> get(platform::Preferences &p, const QString &key, bool *) { return p.flag(key); }
// The unnamed pointer only chooses the overload, since a return type cannot. A stored 1.7 reads as
// 1.0 and -0.2 as 0.0.
std::optional<double> get(platform::Preferences &p, const QString &key, double *) {
    const auto v = p.real(key);
    return v ? std::optional(std::clamp(*v, 0.0, 1.0)) : std::nullopt;
}
std::optional<int> get(platform::Preferences &p, const QString &key, int *) {
    const auto v = p.integer(key);
    return v ? std::optional(json::clampToInt(*v)) : std::nullopt;
}
std::optional<QString> get(platform::Preferences &p, const QString &key, QString *) { return p.text(key); }
std::optional<Paper> get(platform::Preferences &p, const QString &key, Paper *) {
    const auto v = p.text(key);
    return v ? std::optional(paperFrom(*v)) : std::nullopt;
}
void put(platform::Preferences &p, const QString &key, bool v) { p.setFlag(key, v); }
void put(platform::Preferences &p, const QString &key, double v) { p.setReal(key, v); }
void put(platform::Preferences &p, const QString &key, int v) { p.setInteger(key, v); }
void put(platform::Preferences &p, const QString &key, const QString &v) { p.setText(key, v); }
void put(platform::Preferences &p, const QString &key, Paper v) { p.setText(key, paperName(v)); }

// One row of the table: where a setting is kept, its group, and how its value is reached.
struct Entry {
    QString key;
    Group group;
    std::function<void(LocalSettings &)> reset;                         // to the default
    std::function<void(LocalSettings &, platform::Preferences &)> read; // default when absent
    std::function<void(const LocalSettings &, platform::Preferences &)> write;
};

// The functions keep their own copies of the key, the default and the accessors. The null `T *`
// picks the `get` of the type, and `T(value(s))` picks the matching `put`; a type without both
// overloads does not compile here.
template <class T, class Get, class Set> Entry entry(const char *key, Group group, T fallback, Get value, Set set) {
    const QString k = QString::fromLatin1(key);
    return Entry{k, group, [set, fallback](LocalSettings &s) { set(s, fallback); },
                 [k, set, fallback](LocalSettings &s, platform::Preferences &p) {
                     set(s, get(p, k, static_cast<T *>(nullptr)).value_or(fallback));
                 },
                 [k, value](const LocalSettings &s, platform::Preferences &p) { put(p, k, T(value(s))); }};
}

// A property of the settings object, as the table reaches it.
template <class T> auto property(T (LocalSettings::*get)() const, void (LocalSettings::*set)(T)) {
    // Fits a getter and setter that pass the same `T` by value; a setter taking a const reference
    // does not match.
    return std::pair{[get](const LocalSettings &s) { return (s.*get)(); },
                     [set](LocalSettings &s, T v) { (s.*set)(v); }};
}

// The print settings' parts, each a setting of its own in the store.
template <class T> auto printPart(T PrintSettings::*part) {
    return std::pair{[part](const LocalSettings &s) { return s.print().*part; },
                     [part](LocalSettings &s, T v) {
                         // The whole struct is copied and set back, so the other parts survive.
                         // Loading the group can therefore send `printChanged` up to three times:
                         // with a stored printer and automatic printing on, listeners first see
                         // the printer with `autoPrint` still false.
                         PrintSettings p = s.print();
                         p.*part = v;
                         s.setPrint(p);
                     }};
}

template <class T, class Access> Entry row(const char *key, Group group, T fallback, Access access) {
    return entry<T>(key, group, fallback, access.first, access.second);
}

// The settings of this computer: key, group, default, and the property. Each group is read and
// written in this order.
const QList<Entry> &table() {
    // Built at the first call, so a settings object made during static initialisation finds its
    // rows ready.
    static const QList<Entry> rows{
        row<bool>("watch.sound", Group::alerts, true, property(&LocalSettings::sound, &LocalSettings::setSound)),
        row<double>("watch.volume", Group::alerts, 1.0, property(&LocalSettings::volume, &LocalSettings::setVolume)),
        row<int>("watch.repeat", Group::alerts, 5, property(&LocalSettings::repeat, &LocalSettings::setRepeat)),
        row<bool>("watch.pop", Group::alerts, true, property(&LocalSettings::pop, &LocalSettings::setPop)),
        row<bool>("watch.speak", Group::alerts, true, property(&LocalSettings::speak, &LocalSettings::setSpeak)),
        row<QString>("print.printer", Group::printing, QString(), printPart(&PrintSettings::printer)),
        row<Paper>("print.paper", Group::printing, Paper::roll80, printPart(&PrintSettings::paper)),
        row<bool>("print.auto", Group::printing, false, printPart(&PrintSettings::autoPrint)),
    };
    return rows;
}

// Sets `field` to `v`, and tells of a change.
template <class T, class Signal> void assign(LocalSettings *s, T &field, const T &v, Signal signal) {
    // An equal value ends here, which also stops a listener that sets the same value again.
    if (field == v)
        return;
    // Stored before the signals, so a slot that asks the getter sees the new value. The setting's
    // own signal goes before `changed`.
    field = v;
    Q_EMIT(s->*signal)(v);
    Q_EMIT s->changed();
}

} // namespace

LocalSettings &LocalSettings::i() {
    static auto *instance = new LocalSettings();
    return *instance;
}

LocalSettings::LocalSettings(QObject *parent) : QObject(parent) {
    // Gives the fields the table's defaults in place of the zeros and falses of their
    // declarations. The preferences are not read here; that takes `load`.
    for (const Entry &e : table())
        e.reset(*this);
}

void LocalSettings::setSound(bool on) { assign(this, _sound, on, &LocalSettings::soundChanged); }
void LocalSettings::setVolume(double v) {
    // Clamped before the comparison: at 1.0, setting 1.3 changes nothing and sends no signal.
    assign(this, _volume, std::clamp(v, 0.0, 1.0), &LocalSettings::volumeChanged);
}
void LocalSettings::setRepeat(int n) { assign(this, _repeat, n, &LocalSettings::repeatChanged); }
void LocalSettings::setPop(bool on) { assign(this, _pop, on, &LocalSettings::popChanged); }
void LocalSettings::setSpeak(bool on) { assign(this, _speak, on, &LocalSettings::speakChanged); }
void LocalSettings::setPrint(const PrintSettings &p) { assign(this, _print, p, &LocalSettings::printChanged); }

void LocalSettings::load(Group group) {
    try {
        // Asked for inside the `try`, so that failing to get the preferences is swallowed like a
        // failed read. When "watch.repeat" does not read, sound and volume are already taken,
        // while repeat, pop and speak stay as they were.
        auto &prefs = platform::preferences();
        for (const Entry &e : table())
            if (e.group == group)
                e.read(*this, prefs);
    } catch (...) {
        swallowed(lcApp(), "reading this computer's settings");
    }
}

// The caller is not told of a failure. Rows before the failing one are written, later ones are
// not; the values in memory stay as they are.
void LocalSettings::save(Group group) {
    try {
        auto &prefs = platform::preferences();
        for (const Entry &e : table())
            if (e.group == group)
                e.write(*this, prefs);
    } catch (...) {
        swallowed(lcApp(), "storing this computer's settings");
    }
}

// Only records what the system answered; it does not touch the autostart entry.
void LocalSettings::_setStartWithComputerRead(bool on) {
    assign(this, _startWithComputer, on, &LocalSettings::startWithComputerChanged);
}

void LocalSettings::readStartWithComputer() { _setStartWithComputerRead(autostart::enabled()); }

bool LocalSettings::setStartWithComputer(bool on, QString *why) {
    const bool done = autostart::setEnabled(on, why);
    // Read again after a failure too, so the property does not take the wish for the fact: when
    // turning on is refused and the entry is still absent, it stays false and only the return
    // value tells.
    readStartWithComputer(); // what the system now holds
    return done;
}
