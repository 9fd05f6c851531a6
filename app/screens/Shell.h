#pragma once
// The main frame while signed in: a rail on the left choosing one of the four working screens
// (orders, statistics, products, settings), a top bar with the mart's name, the state of the order
// watch, today's tallies, a clock and the sound switch, and, when a newer version is published, a
// bar offering it. The orders screen is made at once, the other three right after the shell's first
// frame (or when chosen); all four live as long as the shell. It draws
// its board (`ShellBoard`: the tallies, the clock, the update check, the sound switch) and forwards
// the owner's clicks to it.

#include "AppExport.h"
#include "boards/ShellBoard.h"

#include <QWidget>

#include <array>

class Badge;
class Button;
class ElidedLabel;
class FigureLabel;
class IconView;
class Pill;
class QAbstractButton;
class RailItem;
class SoundTile;
class QLabel;
class QStackedWidget;
class Surface;

class APP_EXPORT Shell final : public QWidget {
    Q_OBJECT
public:
    using Periods = ShellBoard::Periods;

    explicit Shell(QWidget *parent = nullptr) : Shell(Periods{}, parent) {}
    // Tests may make a shell with shorter periods.
    explicit Shell(Periods periods, QWidget *parent = nullptr);

    ShellBoard *board() const { return _board; }
    int pane() const { return _board->pane(); }

private:
    // Building the parts.
    QWidget *_rail();
    QAbstractButton *_railItem(int index);
    QAbstractButton *_soundState();
    QWidget *_topBar();
    QWidget *_stat(const QString &label, QLabel **value);
    QWidget *_separator();
    Button *_soundBtn();
    Button *_bellButton();
    QWidget *_updateBar();

    // Drawing the board into the parts.
    void _redraw();
    void _topBarInner();

    void _getUpdate();
    void _makeLaterPanes();

    ShellBoard *_board = nullptr;

    // Parts that change with the state.
    std::array<RailItem *, 4> _railItems{};
    Badge *_badge = nullptr;
    SoundTile *_soundTile = nullptr;
    QLabel *_version = nullptr;
    Surface *_top = nullptr;
    IconView *_storeIcon = nullptr;
    ElidedLabel *_martName = nullptr;
    Pill *_pill = nullptr;
    QLabel *_statLabels[2] = {};
    QLabel *_todayCountText = nullptr;
    QLabel *_todayAmountText = nullptr;
    Surface *_separators[2] = {};
    FigureLabel *_clock = nullptr;
    Button *_soundButton = nullptr;
    Button *_bell = nullptr;
    Surface *_updateStrip = nullptr;
    QLabel *_updateText = nullptr;
    QStackedWidget *_panes = nullptr;
    bool _laterPanesMade = false;
};
