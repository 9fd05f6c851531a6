#pragma once
// What the shell shows and does, without a widget: the working screen chosen on the rail, the
// orders to handle and today's tallies (the orders board's, followed), the watch's state, the clock,
// this computer's sound switch, the running version and the offer of a newer one.
//
// - The orders to handle and today's tallies are the orders board's (`follow`): -1 while no count is
//   known, and the pill then says nothing rather than "nothing waits".
// - The clock ticks every 20 s; each tick draws the shell again, so what has no signal of its own
//   (the mart's name after a renewal) shows within a tick.
// - The update check runs when the board is made and every 6 hours; a check that finds nothing
//   leaves an offer shown in place. "나중에" skips that version for good.
// - "받기" opens the offer's address only when it is a web address (http or https with a host,
//   `openLink`); anything else, and an opener that fails or refuses, is told ("받는 곳을 열 수
//   없어요.").
// - The sound switch is this computer's setting (`LocalSettings`), stored at once; the watcher
//   follows it (off stops a ringing series at once). Rings that cannot be heard make the switch as
//   alarming as off.
//
// The shell draws it (`changed`) and forwards the owner's clicks.

#include "CoreExport.h"
#include "boards/Clock.h"
#include "services/Updater.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class LocalSettings;
class OrdersBoard;
class QTimer;

// The shell's periods: the clock's tick and the update check (tests may shorten them).
struct ShellPeriods {
    std::chrono::milliseconds clock{20000};
    std::chrono::milliseconds update{21600000}; // 6 hours
};

class CORE_EXPORT ShellBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pane READ pane WRITE select NOTIFY changed)
    Q_PROPERTY(int toHandle READ toHandle NOTIFY changed)
    Q_PROPERTY(bool cantWatch READ cantWatch NOTIFY changed)
    Q_PROPERTY(bool soundOn READ soundOn NOTIFY changed)
public:
    using Periods = ShellPeriods;
    // The wall clock (tests give a fixed one).

    // What the top bar's pill says: nothing (no count known), that new orders cannot be watched,
    // that nothing waits, or how many orders wait.
    enum class Pill { none, cantWatch, nothing, toHandle };
    Q_ENUM(Pill)
    // The sound switch: on, off, or on while its rings cannot be heard (as alarming as off).
    enum class Sound { on, off, unheard };
    Q_ENUM(Sound)

    // `local`: this computer's settings (the program's when none is given); `now`: the wall clock.
    explicit ShellBoard(Periods periods = {}, Clock now = {}, LocalSettings *local = nullptr,
                        QObject *parent = nullptr);

    // Follows the orders board's count to handle and today's tallies.
    void follow(const OrdersBoard *orders);

    // The working screen chosen on the rail: 0 orders, 1 statistics, 2 products, 3 settings.
    int pane() const { return _pane; }
    void select(int pane);

    // The orders to handle; -1 while not known.
    int toHandle() const { return _toHandle; }
    int todayCount() const { return _todayCount; }
    qint64 todayAmount() const { return _todayAmount; }
    // "{n}건" and the amount in won.
    QString countText() const;
    QString amountText() const;

    // New orders cannot be watched (the top bar turns red).
    bool cantWatch() const;
    // The mart's name, "우리 마트" while none is known.
    QString martName() const;
    Pill pill() const;
    QString pillText() const;

    // The time of the last tick, "HH:mm".
    QDateTime now() const { return _now; }
    QString clockText() const;

    bool soundOn() const;
    // Two rings in a row could not be heard.
    bool soundFails() const;
    Sound sound() const;
    QString soundText() const;
    QString soundTip() const;
    // Turns the sound off or on (stored at once).
    void toggleSound();

    // "v{version}({build})", empty when the version cannot be asked.
    const QString &versionText() const { return _versionText; }
    // The newer version on offer, if any.
    const std::optional<AppUpdate> &update() const { return _update; }
    // The update bar's line.
    QString updateText() const;
    // Asks the server for a newer version (at creation and every 6 hours).
    QCoro::Task<> lookForUpdate();
    // "받기": opens the offer's address; the empty text when it opened, else what to tell the owner.
    QString getUpdate();
    // "나중에": the offer's version is skipped for good and the bar goes.
    void skipUpdate();

Q_SIGNALS:
    // Something shown changed (the clock's tick included): the shell draws the board again.
    void changed();
    // New orders can no longer be watched, or can again (after `changed`).
    void cantWatchChanged(bool cantWatch);

private:
    LocalSettings *const _local;
    const Clock _clock;
    int _pane = 0;
    int _toHandle = -1;
    int _todayCount = 0;
    qint64 _todayAmount = 0;
    QDateTime _now;
    QString _versionText;
    std::optional<AppUpdate> _update;
    QTimer *_clockTimer = nullptr;
    QTimer *_updateTimer = nullptr;
};
