#include "Shell.h"

#include "Fonts.h"
#include "TolvaneApp.h"
#include "screens/OrdersScreen.h"
#include "screens/ProductsScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/StatsScreen.h"
#include "theme/Theme.h"
#include "widgets/Accessible.h"
#include "widgets/Badge.h"
#include "widgets/Button.h"
#include "widgets/FirstPaint.h"
#include "widgets/Icons.h"
#include "widgets/Pill.h"
#include "widgets/RailItem.h"
#include "widgets/SoundTile.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

struct Entry {
    Icon icon;
    QString label;
    Icon on;
};

// The position in this table is the pane number everywhere: the rail item's index, the page in
// `_panes` and the value given to `_board->select`. A reordering here must be repeated in the
// constructor (page 0) and in `_makeLaterPanes` (pages 1 to 3), or a rail item opens another
// entry's screen.
const Entry entries[4] = {
    {Icon::orders, QStringLiteral("주문"), Icon::ordersOn},
    {Icon::stats, QStringLiteral("통계"), Icon::statsOn},
    {Icon::products, QStringLiteral("상품"), Icon::productsOn},
    {Icon::settings, QStringLiteral("설정"), Icon::settingsOn},
};

} // namespace

Shell::Shell(Periods periods, QWidget *parent) : QWidget(parent) {
    fonts::registerLaterFaces(); // the working screens draw every weight
    const Theme &t = theme::current();
    // The clock, the update check, the version, the watch's state and the sound switch.
    _board = new ShellBoard(periods, {}, nullptr, this);

    // The frame: top bar, divider, update bar, then rail | divider | working screen.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bars and the rail connect their buttons to `_board` while they are being built, so the
    // board has to exist before this call.
    column->addWidget(_topBar());
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, this));
    column->addWidget(_updateBar());
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // The bars above have fixed heights, so the stretch gives this row all the height that is
    // left, including the update bar's when that is hidden.
    column->addLayout(row, 1);
    row->addWidget(_rail());
    row->addWidget(Surface::divider(t.divider, Qt::Vertical, this));

    // The four working screens; only the selected one is shown and takes clicks. The first frame
    // shows the orders: the other three are made (and start loading) once it is out, or when one is
    // chosen before that, with the same fallback as the watcher's preparation.
    _panes = new QStackedWidget(this);
    _panes->setObjectName(QStringLiteral("panes"));
    auto *orders = new OrdersScreen;
    _panes->addWidget(orders);
    _board->follow(orders->board()); // the badge, the pill and today's tallies
    for (int k = 1; k < 4; ++k)
        _panes->addWidget(new QWidget);
    row->addWidget(_panes, 1);
    afterFirstPaint(this, [this] { _makeLaterPanes(); });
    // Runs even if no first paint is reported within two seconds. Whichever trigger comes second
    // finds the panes made and does nothing. With `this` as context, the timer does not fire into
    // a deleted shell.
    QTimer::singleShot(2000, this, [this] { _makeLaterPanes(); });

    // A signed-out shell waiting to be deleted draws nothing more.
    connect(_board, &ShellBoard::changed, this, [this] {
        if (stillShown(this))
            _redraw();
    });
    connect(_board, &ShellBoard::cantWatchChanged, this, [this](bool cant) {
        if (cant && stillShown(this)) // the bar turned red: a screen reader reads its pill out
            accessible::nameChanged(_pill);
    });
    // The labels are created empty, so this first draw fills them from the board. It touches the
    // rail, the bars and the panes without null checks and so must come after all of them are
    // built.
    _redraw();
}

void Shell::_makeLaterPanes() {
    // The flag is set before the screens are constructed, so a call that arrives during their
    // construction returns at once instead of building a second set.
    if (std::exchange(_laterPanesMade, true))
        return;
    // In the order of `entries` without its first: `made[k - 1]` goes to page k, so the statistics
    // screen lands on page 1 and the settings on page 3.
    const std::array<QWidget *, 3> made{new StatsScreen, new ProductsScreen, new SettingsScreen};
    for (int k = 1; k < 4; ++k) {
        QWidget *stand = _panes->widget(k);
        _panes->insertWidget(k, made[k - 1]);
        _panes->removeWidget(stand);
        // `removeWidget` only takes the page out of the stack and does not delete it.
        delete stand;
    }
}

// ---------------------------------------------------------------- rail

QWidget *Shell::_rail() {
    const Theme &t = theme::current();
    const auto &s = t.shell;
    auto *rail = new Surface(t.surface, this);
    rail->setObjectName(QStringLiteral("rail"));
    rail->setFixedWidth(s.railWidth);
    auto *col = new QVBoxLayout(rail);
    col->setContentsMargins(s.railPadding);
    col->setSpacing(s.railItemSpacing);

    for (int k = 0; k < 4; ++k)
        col->addWidget(_railItem(k));
    // Takes the spare height, which keeps the sound tile, the key hint and the version at the
    // bottom of the rail.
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

// Makes one rail item and stores it in `_railItems`, where `_redraw` marks the selected one. Only
// item 0 carries the badge, yet `_redraw` uses `_badge` every time, so that item must always be
// built.
QAbstractButton *Shell::_railItem(int index) {
    const Theme &t = theme::current();
    const Entry &e = entries[index];
    auto *item = new RailItem(e.icon, e.on, e.label, t.shell.railItem, this);
    item->setObjectName(QStringLiteral("rail%1").arg(index));
    if (index == 0) {
        _badge = new Badge(t.badge);
        _badge->setObjectName(QStringLiteral("badge"));
        item->setBadge(_badge);
    }
    connect(item, &QAbstractButton::clicked, _board, [this, index] { _board->select(index); });
    _railItems[index] = item;
    return item;
}

// A second control for the same switch as the top bar's sound button: both call `toggleSound`, and
// both are drawn from the board's state.
QAbstractButton *Shell::_soundState() {
    _soundTile = new SoundTile(theme::current().shell.soundTile, this);
    _soundTile->setObjectName(QStringLiteral("soundTile"));
    connect(_soundTile, &QAbstractButton::clicked, _board, &ShellBoard::toggleSound);
    return _soundTile;
}

// ---------------------------------------------------------------- top bar

QWidget *Shell::_topBar() {
    const Theme &t = theme::current();
    const auto &s = t.shell;
    // Set first because `_stat`, `_separator`, `_soundBtn` and `_bellButton` use `_top` as the
    // parent of what they make.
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
    // Goes with the `nameChanged` call in the constructor, which announces the pill when watching
    // fails.
    accessible::markAlert(_pill);
    row->addWidget(_pill);
    // Pushes the tallies, the clock and the buttons to the right edge.
    row->addStretch(1);

    row->addWidget(_stat(QStringLiteral("오늘 주문"), &_todayCountText));
    _todayCountText->setObjectName(QStringLiteral("todayCount"));
    row->addWidget(_separator());
    row->addWidget(_stat(QStringLiteral("오늘 금액"), &_todayAmountText));
    _todayAmountText->setObjectName(QStringLiteral("todayAmount"));
    row->addWidget(_separator());

    _clock = new FigureLabel(s.clockFont, t.text, _top);
    _clock->setObjectName(QStringLiteral("clock"));
    row->addWidget(_clock);
    row->addSpacing(s.clockGap);
    row->addWidget(_soundBtn());
    row->addWidget(_bellButton());
    return _top;
}

// Builds a caption with its figure and hands the figure's label back through `value`, for
// `_topBarInner` to fill.
QWidget *Shell::_stat(const QString &label, QLabel **value) {
    const Theme &t = theme::current();
    auto *box = new QWidget(_top);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(t.shell.statPadding, 0, t.shell.statPadding, 0);
    row->setSpacing(t.shell.statGap);
    auto *name = ui::label(label, t.shell.statLabelFont, t.textSecondary, box);
    // The first call finds slot 0 null and fills it; the second takes slot 1. This relies on the
    // array starting out null, and a third call would overwrite slot 1, leaving the second caption
    // out of the recolouring.
    _statLabels[_statLabels[0] ? 1 : 0] = name;
    row->addWidget(name, 0, Qt::AlignVCenter);
    *value = ui::label({}, t.shell.statValueFont, t.text, box);
    row->addWidget(*value, 0, Qt::AlignVCenter);
    return box;
}

QWidget *Shell::_separator() {
    const Theme &t = theme::current();
    auto *line = new Surface(t.border, _top);
    line->setFixedSize(t.divider.thickness, t.shell.separatorHeight);
    // Slots are filled as in `_stat`: there is room for two separators.
    _separators[_separators[0] ? 1 : 0] = line;
    return line;
}

Button *Shell::_soundBtn() {
    const Theme &t = theme::current();
    _soundButton = new Button(QString(), t.shell.watching.soundOn, _top);
    _soundButton->setObjectName(QStringLiteral("soundButton"));
    _soundButton->setFocusPolicy(Qt::TabFocus); // by Tab, never from a click
    connect(_soundButton, &QAbstractButton::clicked, _board, &ShellBoard::toggleSound);
    return _soundButton;
}

Button *Shell::_bellButton() {
    const Theme &t = theme::current();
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
    const Theme &t = theme::current();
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
    connect(skip, &QAbstractButton::clicked, _board, &ShellBoard::skipUpdate);
    row->addWidget(skip);
    // Hidden until `_redraw` sees an update on the board; a hidden widget takes no room in the
    // column.
    _updateStrip->hide();
    return _updateStrip;
}

void Shell::_getUpdate() {
    // An empty answer means there is nothing to tell the user, so no toast appears.
    if (const QString told = _board->getUpdate(); !told.isEmpty())
        Toast::show(this, told);
}

// ---------------------------------------------------------------- drawing

void Shell::_redraw() {
    const ShellBoard &b = *_board;
    for (int k = 0; k < 4; ++k)
        _railItems[k]->setSelected(k == b.pane());
    if (b.pane() != 0)
        _makeLaterPanes();
    _panes->setCurrentIndex(b.pane());
    _badge->setText(QString::number(b.toHandle()));
    // With 3 orders to handle the badge reads "3"; at 0 it disappears rather than showing a zero.
    _badge->setVisible(b.toHandle() > 0);
    _soundTile->setOn(b.soundOn());
    _soundTile->setFails(b.soundFails());
    _version->setText(b.versionText());
    _version->setVisible(!b.versionText().isEmpty());

    _topBarInner();

    _updateStrip->setVisible(b.update().has_value());
    if (b.update())
        _updateText->setText(b.updateText());
}

// Draws the top bar from one of two looks, chosen by whether the board can watch. Every part that
// takes a colour from `look` is set again on each call, so the bar returns fully to its normal
// colours once watching works again.
void Shell::_topBarInner() {
    const Theme &t = theme::current();
    const auto &s = t.shell;
    const ShellBoard &b = *_board;
    const bool cantWatch = b.cantWatch();
    const theme::TopBarLook &look = cantWatch ? s.cantWatch : s.watching;

    _top->setColor(look.ground);
    _storeIcon->setIcon(cantWatch ? Icon::wifiOff : Icon::store);
    _storeIcon->setColor(look.storeIcon);
    _martName->setText(b.martName());
    _martName->setColor(look.main);

    switch (b.pill()) {
    case ShellBoard::Pill::cantWatch:
        _pill->set(b.pillText(), s.pillCantWatch);
        break;
    case ShellBoard::Pill::nothing:
        _pill->set(b.pillText(), s.pillNothing);
        break;
    case ShellBoard::Pill::toHandle:
        _pill->set(b.pillText(), s.pillToHandle);
        break;
    case ShellBoard::Pill::none:
        break;
    }
    // For `none` the switch leaves the previous text and colours in place; hiding the pill here
    // keeps them from being seen.
    _pill->setVisible(b.pill() != ShellBoard::Pill::none);

    for (QLabel *l : _statLabels)
        ui::setTextColor(l, look.secondary);
    _todayCountText->setText(b.countText());
    _todayAmountText->setText(b.amountText());
    ui::setTextColor(_todayCountText, look.main);
    ui::setTextColor(_todayAmountText, look.main);
    for (Surface *sep : _separators)
        sep->setColor(look.separator);
    _clock->setText(b.clockText());
    _clock->setColor(look.main);

    // On, but the rings cannot be heard (no audio device): as alarming as off.
    const bool on = b.sound() == ShellBoard::Sound::on;
    // Every sound state other than `on` shares this look and the `volumeOff` icon; the text and
    // the tooltip come from the board.
    _soundButton->setLook(on ? look.soundOn : look.soundOff);
    _soundButton->setText(b.soundText());
    _soundButton->setIconShape(on ? Icon::volume : Icon::volumeOff);
    _soundButton->setToolTip(b.soundTip());
    _bell->setLook(look.bell);
}
