/*
 * Keeps the state behind the shell's top bar, rail and update bar, and turns it into ready texts.
 * The counts come from the orders board and are stored here; the watch state, the mart's name and
 * the sound setting are asked afresh at each call, so they cannot go stale. Signals, ticks and the
 * owner's actions end in `changed`, after which the shell reads the getters again. The pill and
 * the sound texts are each derived from one enum value, so their wording follows a single
 * decision.
 */
#include "ShellBoard.h"

#include "boards/OrdersBoard.h"
#include "models/Money.h"
#include "platform/Platform.h"
#include "services/LocalSettings.h"
#include "services/Log.h"
#include "services/OpenLink.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

ShellBoard::ShellBoard(Periods periods, Clock now, LocalSettings *local, QObject *parent)
    : QObject(parent), _local(local ? local : &LocalSettings::i()), _clock(wallClockOr(std::move(now))) {
    // Read once here because the timer first fires a whole period later; `clockText` would
    // otherwise have no time to show.
    _now = _clock();

    // The clock: each tick draws the shell again.
    _clockTimer = new QTimer(this);
    _clockTimer->setObjectName(QStringLiteral("clockTimer"));
    _clockTimer->setInterval(periods.clock);
    connect(_clockTimer, &QTimer::timeout, this, [this] {
        _now = _clock();
        Q_EMIT changed();
    });
    _clockTimer->start();

    // The running version.
    try {
        // The query may throw. The catch keeps the board usable, with an empty version text.
        auto &info = platform::versionInfo();
        _versionText = QStringLiteral("v%1(%2)").arg(info.version(), info.buildNumber());
    } catch (const std::exception &) {
        swallowed(lcApp(), "the version query");
    }

    // Listening while the board exists: Qt disconnects a destroyed board by itself.
    connect(&Watcher::i(), &Watcher::cantWatchChanged, this, [this](bool cant) {
        // `changed` goes first, so a listener of `cantWatchChanged` finds the board already
        // announced as changed.
        Q_EMIT changed();
        Q_EMIT cantWatchChanged(cant);
    });
    connect(&Watcher::i(), &Watcher::soundFailsChanged, this, &ShellBoard::changed);
    // The sound switch shows this computer's setting as soon as it is read, and after every change.
    connect(_local, &LocalSettings::soundChanged, this, &ShellBoard::changed);

    // The update check now and every 6 hours.
    _updateTimer = new QTimer(this);
    _updateTimer->setObjectName(QStringLiteral("updateTimer"));
    _updateTimer->setInterval(periods.update);
    connect(_updateTimer, &QTimer::timeout, this, [this] { detach(lookForUpdate(), "the update check"); });
    // The timer's first timeout comes only after a full period, hence this separate check at
    // creation.
    detach(lookForUpdate(), "the update check");
    _updateTimer->start();
}

void ShellBoard::follow(const OrdersBoard *orders) {
    // The signals below report later changes only, so the present figures are copied first.
    // `orders` must not be null, and each call adds connections without removing earlier ones.
    _toHandle = orders->live();
    _todayCount = orders->todayCount();
    _todayAmount = orders->todayAmount();
    connect(orders, &OrdersBoard::liveChanged, this, [this](int n) {
        // An unchanged count draws nothing. From -1, a first count of 0 does pass, and the pill
        // goes from none to "nothing waits".
        if (n == _toHandle)
            return;
        _toHandle = n;
        Q_EMIT changed();
    });
    connect(orders, &OrdersBoard::todayChanged, this, [this](int count, qint64 amount) {
        if (count == _todayCount && amount == _todayAmount)
            return;
        _todayCount = count;
        _todayAmount = amount;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

void ShellBoard::select(int pane) {
    // The rail has panes 0 to 3, so a new screen needs this bound raised. An out-of-range or
    // repeated choice is ignored without a signal.
    if (pane < 0 || pane > 3 || pane == _pane)
        return;
    _pane = pane;
    Q_EMIT changed();
}

// ---------------------------------------------------------------- top bar

QString ShellBoard::countText() const { return QStringLiteral("%1건").arg(_todayCount); }

QString ShellBoard::amountText() const { return money::won(_todayAmount); }

bool ShellBoard::cantWatch() const { return Watcher::i().cantWatch(); }

QString ShellBoard::martName() const {
    const QString name = RadaApi::i().martName();
    return name.isEmpty() ? QStringLiteral("우리 마트") : name;
}

ShellBoard::Pill ShellBoard::pill() const {
    // A failed watch outranks any count: with 5 orders known, the pill still reports the watch, as
    // that 5 may be out of date.
    if (cantWatch())
        return Pill::cantWatch;
    if (_toHandle < 0)
        return Pill::none; // not known yet (no list read, no poll answered): nothing rather than "nothing"
    return _toHandle == 0 ? Pill::nothing : Pill::toHandle;
}

QString ShellBoard::pillText() const {
    switch (pill()) {
    case Pill::none:
        return {};
    case Pill::cantWatch:
        return QStringLiteral("새 주문을 못 받고 있어요");
    case Pill::nothing:
        return QStringLiteral("밀린 주문 없음");
    case Pill::toHandle:
        return QStringLiteral("처리할 주문 %1").arg(_toHandle);
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new pill is left without a text.
    return {};
}

QString ShellBoard::clockText() const { return _now.toString(QStringLiteral("HH:mm")); }

// ---------------------------------------------------------------- sound

bool ShellBoard::soundOn() const { return _local->sound(); }

bool ShellBoard::soundFails() const { return Watcher::i().soundFails(); }

ShellBoard::Sound ShellBoard::sound() const {
    // Off is tested first: rings that fail do not matter while the owner has the sound switched
    // off.
    if (!soundOn())
        return Sound::off;
    return soundFails() ? Sound::unheard : Sound::on;
}

QString ShellBoard::soundText() const {
    switch (sound()) {
    case Sound::on:
        return QStringLiteral("소리 켬");
    case Sound::off:
        return QStringLiteral("소리 끔");
    case Sound::unheard:
        return QStringLiteral("소리가 안 나요");
    }
    return {};
}

QString ShellBoard::soundTip() const {
    switch (sound()) {
    case Sound::on:
        return QStringLiteral("새 주문 소리 켜짐 — 누르면 끕니다");
    case Sound::off:
        return QStringLiteral("소리 꺼짐 — 주문을 놓칠 수 있어요");
    case Sound::unheard:
        return QStringLiteral("소리가 나지 않아요 — 스피커나 소리 장치를 확인해 주세요");
    }
    return {};
}

void ShellBoard::toggleSound() {
    // Off: the watcher stops a ringing series and any speech at once (it follows the setting).
    _local->setSound(!_local->sound());
    // Saved after the change, so the new value is what gets stored. No `changed` is emitted here,
    // because the constructor passes on the settings' `soundChanged`.
    _local->save(LocalSettings::Group::alerts);
}

// ---------------------------------------------------------------- update

QString ShellBoard::updateText() const {
    if (!_update)
        return {};
    // `_versionText` brings its own "v", while the offer's version gets one here. Both values go
    // into one `arg` call, so a "%1" inside the notes is left as text and not filled in.
    return _update->notes.isEmpty()
               ? QStringLiteral("새 판이 나왔어요 — %1 → v%2").arg(_versionText, _update->version)
               : QStringLiteral("새 판이 나왔어요 (v%1) · %2").arg(_update->version, _update->notes);
}

QCoro::Task<> ShellBoard::lookForUpdate() {
    // Taken before the wait, since the board may be destroyed during it. Afterwards `self` must be
    // tested before any member is touched.
    QPointer self(this);
    const std::optional<AppUpdate> offer = co_await Updater::i().check();
    if (!self || !offer)
        co_return; // a late answer for a discarded shell changes nothing; finding nothing keeps an offer
    _update = offer;
    Q_EMIT changed();
}

QString ShellBoard::getUpdate() {
    if (!_update)
        return {};
    // Strict parsing makes a malformed address an invalid URL instead of repairing it. The offer
    // stays, so the owner can try again.
    return openLink(QUrl(_update->url, QUrl::StrictMode), LinkKind::download);
}

void ShellBoard::skipUpdate() {
    if (!_update)
        return;
    // The version must be read before `reset` destroys the offer. The bar goes at once, without
    // waiting for the skip to finish.
    detach(Updater::i().skip(_update->version), "skipping the version");
    _update.reset();
    Q_EMIT changed();
}
