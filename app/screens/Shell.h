#pragma once
// The main frame while signed in: a rail on the left choosing one of the four working screens
// (orders, statistics, products, settings), a top bar with the mart's name, the state of the order
// watch, today's tallies, a clock and the sound switch, and, when a newer version is published, a
// bar offering it. The four working screens are made at once and live as long as the shell.

#include "AppExport.h"
#include "services/Updater.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <array>
#include <chrono>
#include <optional>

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
class QTimer;
class Surface;

class APP_EXPORT Shell final : public QWidget {
    Q_OBJECT
public:
    struct Periods {
        std::chrono::milliseconds clock{20000};
        std::chrono::milliseconds update{21600000}; // 6 hours
    };

    explicit Shell(QWidget *parent = nullptr) : Shell(Periods{}, parent) {}
    // Tests may make a shell with shorter periods.
    explicit Shell(Periods periods, QWidget *parent = nullptr);
    ~Shell() override;

    int pane() const { return _pane; }

private:
    // Building the parts.
    QWidget *_rail();
    QAbstractButton *_railItem(int index);
    QAbstractButton *_soundState();
    QWidget *_topBar();
    QWidget *_stat(const QString &label, QLabel **value);
    QWidget *_bar();
    Button *_soundBtn();
    Button *_iconBtn();
    QWidget *_updateBar();

    // Drawing the state into the parts.
    void _redraw();
    void _topBarInner();

    void _select(int pane);
    QCoro::Task<> _toggleSound();
    void _getUpdate();
    void _skipUpdate();
    QCoro::Task<> _lookForUpdate();

    int _pane = 0;
    int _toHandle = -1; // orders to handle; -1 while not known
    int _todayCount = 0;
    qint64 _todayAmount = 0;
    QDateTime _now;
    QString _versionText;
    std::optional<AppUpdate> _update;
    QTimer *_clockTimer = nullptr;
    QTimer *_updateTimer = nullptr;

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
};
