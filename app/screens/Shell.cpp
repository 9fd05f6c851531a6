#include "Shell.h"

#include "Fonts.h"
#include "TolvaneApp.h"
#include "models/Money.h"
#include "platform/Platform.h"
#include "screens/OrdersScreen.h"
#include "screens/ProductsScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/StatsScreen.h"
#include "services/LocalSettings.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"
#include "theme/Theme.h"
#include "widgets/Accessible.h"
#include "widgets/Badge.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/Pill.h"
#include "widgets/RailItem.h"
#include "widgets/SoundTile.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct Entry {
    Icon icon;
    QString label;
    Icon on;
};

const Entry entries[4] = {
    {Icon::orders, QStringLiteral("주문"), Icon::ordersOn},
    {Icon::stats, QStringLiteral("통계"), Icon::statsOn},
    {Icon::products, QStringLiteral("상품"), Icon::productsOn},
    {Icon::settings, QStringLiteral("설정"), Icon::settingsOn},
};

} // namespace

Shell::Shell(Periods periods, QWidget *parent) : QWidget(parent) {
    fonts::registerLaterFaces(); // the working screens draw every weight
    const Theme &t = Rada::theme();
    _now = QDateTime::currentDateTime();

    // 1. The clock.
    _clockTimer = new QTimer(this);
    _clockTimer->setObjectName(QStringLiteral("clockTimer"));
    _clockTimer->setInterval(periods.clock);
    connect(_clockTimer, &QTimer::timeout, this, [this] {
        _now = QDateTime::currentDateTime();
        _redraw();
    });
    _clockTimer->start();

    // 2. The running version.
    try {
        auto &info = platform::versionInfo();
        _versionText = QStringLiteral("v%1(%2)").arg(info.version(), info.buildNumber());
    } catch (const std::exception &) {
        swallowed(lcApp(), "the version query");
    }

    // The frame: top bar, divider, update bar, then rail | divider | working screen.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_topBar());
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, this));
    column->addWidget(_updateBar());
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);
    row->addWidget(_rail());
    row->addWidget(Surface::divider(t.divider, Qt::Vertical, this));

    // 4. All four working screens at once; only the selected one is shown and takes clicks.
    _panes = new QStackedWidget(this);
    _panes->setObjectName(QStringLiteral("panes"));
    auto *orders = new OrdersScreen;
    _panes->addWidget(orders);
    _toHandle = orders->board()->live();
    connect(orders->board(), &OrdersBoard::liveChanged, this, [this](int n) {
        if (!stillShown(this) || n == _toHandle)
            return;
        _toHandle = n;
        _redraw();
    });
    connect(orders->board(), &OrdersBoard::todayChanged, this, [this](int count, qint64 amount) {
        if (!stillShown(this) || (count == _todayCount && amount == _todayAmount))
            return;
        _todayCount = count;
        _todayAmount = amount;
        _redraw();
    });
    _panes->addWidget(new StatsScreen);
    _panes->addWidget(new ProductsScreen);
    _panes->addWidget(new SettingsScreen);
    row->addWidget(_panes, 1);

    connect(&Watcher::i(), &Watcher::cantWatchChanged, this, [this](bool cant) {
        _redraw();
        if (cant) // the bar turns red: a screen reader reads its pill out
            accessible::nameChanged(_pill);
    });
    connect(&Watcher::i(), &Watcher::soundFailsChanged, this, [this] { _redraw(); });
    // The sound switch shows this computer's setting as soon as it is read, and after every change.
    connect(&LocalSettings::i(), &LocalSettings::soundChanged, this, [this] { _redraw(); });

    // 3. Look for an update now and every 6 hours.
    _updateTimer = new QTimer(this);
    _updateTimer->setObjectName(QStringLiteral("updateTimer"));
    _updateTimer->setInterval(periods.update);
    connect(_updateTimer, &QTimer::timeout, this, [this] { detach(_lookForUpdate(), "the update check"); });
    detach(_lookForUpdate(), "the update check");
    _updateTimer->start();

    _redraw();
}

Shell::~Shell() {
    _clockTimer->stop();
    _updateTimer->stop();
}

// ---------------------------------------------------------------- rail

QWidget *Shell::_rail() {
    const Theme &t = Rada::theme();
    const auto &s = t.shell;
    auto *rail = new Surface(t.surface, this);
    rail->setObjectName(QStringLiteral("rail"));
    rail->setFixedWidth(s.railWidth);
    auto *col = new QVBoxLayout(rail);
    col->setContentsMargins(s.railPadding);
    col->setSpacing(s.railItemSpacing);

    for (int k = 0; k < 4; ++k)
        col->addWidget(_railItem(k));
    col->addStretch(1);

    col->addWidget(_soundState());
    col->addSpacing(s.railFooterGap);
    col->addWidget(Surface::divider(t.divider, Qt::Horizontal, rail));
    col->addSpacing(s.railDividerGap);

    auto *hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(s.hintIndent, 0, 0, 0);
    hintRow->setSpacing(s.hintIconGap);
    auto *keys = new IconView(Icon::keyboard, s.hintIconSize, s.quiet, rail);
    hintRow->addWidget(keys, 0, Qt::AlignTop);
    auto *hint = ui::label(QStringLiteral("↑ ↓ 고르기\nF5 새로고침"), s.hintFont, s.quiet, rail);
    hint->setObjectName(QStringLiteral("keyHint"));
    hintRow->addWidget(hint, 1);
    col->addLayout(hintRow);
    col->addSpacing(s.versionGap);

    _version = ui::label({}, s.versionFont, s.quiet, rail);
    _version->setObjectName(QStringLiteral("version"));
    _version->setContentsMargins(s.hintIndent, 0, 0, 0);
    col->addWidget(_version);
    return rail;
}

QAbstractButton *Shell::_railItem(int index) {
    const Theme &t = Rada::theme();
    const Entry &e = entries[index];
    auto *item = new RailItem(e.icon, e.on, e.label, t.shell.railItem, this);
    item->setObjectName(QStringLiteral("rail%1").arg(index));
    if (index == 0) {
        _badge = new Badge(t.badge);
        _badge->setObjectName(QStringLiteral("badge"));
        item->setBadge(_badge);
    }
    connect(item, &QAbstractButton::clicked, this, [this, index] { _select(index); });
    _railItems[index] = item;
    return item;
}

QAbstractButton *Shell::_soundState() {
    _soundTile = new SoundTile(Rada::theme().shell.soundTile, this);
    _soundTile->setObjectName(QStringLiteral("soundTile"));
    connect(_soundTile, &QAbstractButton::clicked, this, [this] { detach(_toggleSound(), "switching the sound"); });
    return _soundTile;
}

void Shell::_select(int pane) {
    _pane = pane;
    _redraw();
}

// ---------------------------------------------------------------- top bar

QWidget *Shell::_topBar() {
    const Theme &t = Rada::theme();
    const auto &s = t.shell;
    _top = new Surface(t.surface, this);
    _top->setObjectName(QStringLiteral("topBar"));
    _top->setFixedHeight(s.topBarHeight);
    auto *row = new QHBoxLayout(_top);
    row->setContentsMargins(s.topBarPadding);
    row->setSpacing(s.topBarSpacing);

    _storeIcon = new IconView(Icon::store, s.topBarIconSize, t.brand, _top);
    row->addWidget(_storeIcon);
    _martName = new ElidedLabel(s.martFont, t.text, _top);
    _martName->setObjectName(QStringLiteral("martName"));
    row->addWidget(_martName, 0);
    row->addSpacing(s.pillGap);
    _pill = new Pill(t.pill, _top);
    _pill->setObjectName(QStringLiteral("pill"));
    accessible::markAlert(_pill);
    row->addWidget(_pill);
    row->addStretch(1);

    row->addWidget(_stat(QStringLiteral("오늘 주문"), &_todayCountText));
    _todayCountText->setObjectName(QStringLiteral("todayCount"));
    row->addWidget(_bar());
    row->addWidget(_stat(QStringLiteral("오늘 금액"), &_todayAmountText));
    _todayAmountText->setObjectName(QStringLiteral("todayAmount"));
    row->addWidget(_bar());

    _clock = new FigureLabel(s.clockFont, t.text, _top);
    _clock->setObjectName(QStringLiteral("clock"));
    row->addWidget(_clock);
    row->addSpacing(s.clockGap);
    row->addWidget(_soundBtn());
    row->addWidget(_iconBtn());
    return _top;
}

QWidget *Shell::_stat(const QString &label, QLabel **value) {
    const Theme &t = Rada::theme();
    auto *box = new QWidget(_top);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(t.shell.statPadding, 0, t.shell.statPadding, 0);
    row->setSpacing(t.shell.statGap);
    auto *name = ui::label(label, t.shell.statLabelFont, t.textSecondary, box);
    _statLabels[_statLabels[0] ? 1 : 0] = name;
    row->addWidget(name, 0, Qt::AlignVCenter);
    *value = ui::label({}, t.shell.statValueFont, t.text, box);
    row->addWidget(*value, 0, Qt::AlignVCenter);
    return box;
}

QWidget *Shell::_bar() {
    const Theme &t = Rada::theme();
    auto *line = new Surface(t.border, _top);
    line->setFixedSize(t.divider.thickness, t.shell.separatorHeight);
    _separators[_separators[0] ? 1 : 0] = line;
    return line;
}

Button *Shell::_soundBtn() {
    const Theme &t = Rada::theme();
    _soundButton = new Button(QString(), t.shell.watching.soundOn, _top);
    _soundButton->setObjectName(QStringLiteral("soundButton"));
    _soundButton->setFocusPolicy(Qt::TabFocus); // by Tab, never from a click
    connect(_soundButton, &QAbstractButton::clicked, this, [this] { detach(_toggleSound(), "switching the sound"); });
    return _soundButton;
}

Button *Shell::_iconBtn() {
    const Theme &t = Rada::theme();
    _bell = new Button(QString(), t.shell.watching.bell, _top);
    _bell->setObjectName(QStringLiteral("bell"));
    _bell->setIconShape(Icon::bell);
    _bell->setToolTip(QStringLiteral("알림 내역"));
    _bell->setFocusPolicy(Qt::TabFocus);
    // The notification history has no action in this version.
    return _bell;
}

// ---------------------------------------------------------------- update bar

QWidget *Shell::_updateBar() {
    const Theme &t = Rada::theme();
    const auto &s = t.shell;
    _updateStrip = new Surface(s.updateGround, this);
    _updateStrip->setObjectName(QStringLiteral("updateBar"));
    _updateStrip->setFixedHeight(s.updateBarHeight);
    auto *row = new QHBoxLayout(_updateStrip);
    row->setContentsMargins(s.topBarPadding);
    row->setSpacing(s.topBarSpacing);
    row->addWidget(new IconView(Icon::download, s.updateIconSize, s.updateIcon, _updateStrip));
    _updateText = ui::label({}, s.updateFont, t.text, _updateStrip);
    _updateText->setObjectName(QStringLiteral("updateText"));
    row->addWidget(_updateText, 1);

    auto *get = new Button(QStringLiteral("받기"), t.filledButtonSmall, _updateStrip);
    get->setObjectName(QStringLiteral("getUpdate"));
    connect(get, &QAbstractButton::clicked, this, &Shell::_getUpdate);
    row->addWidget(get);

    auto *skip = new Button(QStringLiteral("나중에"), t.textButtonSmall, _updateStrip);
    skip->setObjectName(QStringLiteral("skipUpdate"));
    connect(skip, &QAbstractButton::clicked, this, &Shell::_skipUpdate);
    row->addWidget(skip);
    _updateStrip->hide();
    return _updateStrip;
}

void Shell::_getUpdate() {
    if (!_update)
        return;
    const QUrl url(_update->url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool opened = false;
    // Only web addresses go to the browser; anything else counts as not opened.
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
        try {
            opened = platform::urlOpener().open(url);
        } catch (const std::exception &) {
            swallowed(lcApp(), "opening the download address");
            opened = false;
        }
    }
    if (!opened)
        Toast::show(this, QStringLiteral("받는 곳을 열 수 없어요."));
}

void Shell::_skipUpdate() {
    if (!_update)
        return;
    detach(Updater::i().skip(_update->version), "skipping the version");
    _update.reset();
    _redraw();
}

QCoro::Task<> Shell::_lookForUpdate() {
    QPointer<Shell> self(this);
    const std::optional<AppUpdate> offer = co_await Updater::i().check();
    if (!stillShown(self) || !offer)
        co_return;
    self->_update = offer;
    self->_redraw();
}

// ---------------------------------------------------------------- sound

QCoro::Task<> Shell::_toggleSound() {
    // Off: the watcher stops a ringing series and any speech at once (it follows the setting).
    auto &settings = LocalSettings::i();
    settings.setSound(!settings.sound());
    settings.save(LocalSettings::Group::alerts);
    co_return;
}

// ---------------------------------------------------------------- drawing

void Shell::_redraw() {
    const bool sound = LocalSettings::i().sound();

    for (int k = 0; k < 4; ++k)
        _railItems[k]->setSelected(k == _pane);
    _panes->setCurrentIndex(_pane);
    _badge->setText(QString::number(_toHandle));
    _badge->setVisible(_toHandle > 0);
    _soundTile->setOn(sound);
    _soundTile->setFails(Watcher::i().soundFails());
    _version->setText(_versionText);
    _version->setVisible(!_versionText.isEmpty());

    _topBarInner();

    _updateStrip->setVisible(_update.has_value());
    if (_update) {
        _updateText->setText(_update->notes.isEmpty()
                                 ? QStringLiteral("새 판이 나왔어요 — %1 → v%2").arg(_versionText, _update->version)
                                 : QStringLiteral("새 판이 나왔어요 (v%1) · %2").arg(_update->version, _update->notes));
    }
}

void Shell::_topBarInner() {
    const Theme &t = Rada::theme();
    const auto &s = t.shell;
    const bool cantWatch = Watcher::i().cantWatch();
    const bool sound = LocalSettings::i().sound();
    const theme::TopBarLook &look = cantWatch ? s.cantWatch : s.watching;

    _top->setColor(look.ground);
    _storeIcon->setIcon(cantWatch ? Icon::wifiOff : Icon::store);
    _storeIcon->setColor(look.storeIcon);
    const QString name = RadaApi::i().martName;
    _martName->setText(name.isEmpty() ? QStringLiteral("우리 마트") : name);
    _martName->setColor(look.main);

    if (cantWatch)
        _pill->set(QStringLiteral("새 주문을 못 받고 있어요"), s.pillCantWatch);
    else if (_toHandle == 0)
        _pill->set(QStringLiteral("밀린 주문 없음"), s.pillNothing);
    else if (_toHandle > 0)
        _pill->set(QStringLiteral("처리할 주문 %1").arg(_toHandle), s.pillToHandle);
    // Not known yet (no list read, no poll answered): the pill says nothing rather than "nothing".
    _pill->setVisible(cantWatch || _toHandle >= 0);

    for (QLabel *l : _statLabels)
        ui::setTextColor(l, look.secondary);
    _todayCountText->setText(QStringLiteral("%1건").arg(_todayCount));
    _todayAmountText->setText(money::won(_todayAmount));
    ui::setTextColor(_todayCountText, look.main);
    ui::setTextColor(_todayAmountText, look.main);
    for (Surface *sep : _separators)
        sep->setColor(look.separator);
    _clock->setText(_now.toString(QStringLiteral("HH:mm")));
    _clock->setColor(look.main);

    // On, but the rings cannot be heard (no audio device): as alarming as off.
    const bool unheard = sound && Watcher::i().soundFails();
    _soundButton->setLook(sound && !unheard ? look.soundOn : look.soundOff);
    _soundButton->setText(unheard ? QStringLiteral("소리가 안 나요")
                          : sound ? QStringLiteral("소리 켬")
                                  : QStringLiteral("소리 끔"));
    _soundButton->setIconShape(sound && !unheard ? Icon::volume : Icon::volumeOff);
    _soundButton->setToolTip(unheard ? QStringLiteral("소리가 나지 않아요 — 스피커나 소리 장치를 확인해 주세요")
                             : sound ? QStringLiteral("새 주문 소리 켜짐 — 누르면 끕니다")
                                     : QStringLiteral("소리 꺼짐 — 주문을 놓칠 수 있어요"));
    _bell->setLook(look.bell);
}
