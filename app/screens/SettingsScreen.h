#pragma once
// The settings pane of the shell: one scrolling page under four headings. "알림": how new orders
// are announced on this computer (this computer's settings, stored the moment they change,
// with the sound and voice tests); "주문 받기" and "오늘만": whether and how the mart takes orders
// (its settings on the server, saved the moment they change); "가게": the mart's account, read-only.
// At the bottom the sign-out. It draws its board (`SettingsBoard`: loads, saves, the sign-out, the
// alert tests and the rules of the rows) and forwards the owner's input to it.

#include "AppExport.h"
#include "models/Mart.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class Button;
class ChipRow;
class SettingsBoard;
class Chip;
class LoadError;
class LoadStack;
class NumberField;
class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QVBoxLayout;
class Switch;

class APP_EXPORT SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    SettingsBoard *board() const { return _board; }

    // Parts (for tests), found by their names too.
    QWidget *current() const; // the spinner, the failure pane or the page
    LoadError *loadError() const;
    QScrollArea *page() const { return _scroll; }
    Switch *soundSwitch() const { return _sound; }
    QSlider *volumeSlider() const { return _volume; }
    QLabel *percentText() const { return _percentText; }
    Chip *ringPill(int k) const { return _ringPills[k]; }
    Switch *speakSwitch() const { return _speak; }
    Switch *popSwitch() const { return _pop; }
    Switch *startWithComputerSwitch() const { return _startWithComputer; }
    Button *soundTest() const { return _soundTest; }
    Button *voiceTest() const { return _voiceTest; }
    Switch *deliversSwitch() const { return _delivers; }
    Switch *autoAcceptSwitch() const { return _autoAccept; }
    NumberField *minOrderField() const { return _minOrder; }
    NumberField *deliveryFeeField() const { return _deliveryFee; }
    NumberField *prepMinField() const { return _prepMin; }
    Chip *extraPill(int k) const { return _extraPills[k]; }
    QLabel *martLine() const { return _martValue; }
    QWidget *phoneRow() const { return _phoneRow; }
    QLabel *phoneLine() const { return _phoneValue; }
    QWidget *contractRow() const { return _contractRow; }
    QLabel *contractLine() const { return _contractValue; }
    Button *logoutButton() const { return _logoutButton; }
    // The printer's chips: "인쇄 안 함" first, then the printers by name.
    QList<Chip *> printerPills() const { return _printerPills; }
    QLabel *noPrinterLine() const { return _noPrinter; }
    Chip *paperPill(int k) const { return _paperPills[k]; }
    Switch *autoPrintSwitch() const { return _autoPrint; }
    Button *testPrintButton() const { return _testPrint; }
    QLabel *savingLine() const { return _savingLine; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _redraw();
    QCoro::Task<> _logout();
    // Writes or removes the entry that starts the program with the computer.
    void _setStartWithComputer(bool on);

    // Building the page.
    QWidget *_page();
    QWidget *_head(const QString &text);
    QWidget *_card(const QList<QWidget *> &rows);
    QWidget *_labelHint(const QString &label, const QString &hint);
    QWidget *_switchRow(const QString &label, const QString &hint, Switch **control,
                        std::function<void(bool)> onChange);
    QWidget *_sliderRow();
    QWidget *_stepRow();
    QWidget *_stepChips(Chip **pills, const QStringList &texts, std::function<void(int)> onChoose);
    Chip *_pill(const QString &text);
    QWidget *_numRow(const QString &label, NumberField **field, const QString &unit,
                     std::function<void(qint64)> onCommit, const QString &hint = {});
    QWidget *_testRow();
    QWidget *_info(const QString &label, QLabel **value);
    QWidget *_printerRow();
    QWidget *_paperRow();
    QWidget *_testPrintRow();
    QCoro::Task<> _printTest();
    void _redrawPrinters();

    // The "소리" or "말" test, and a toast when it could not be heard.
    QCoro::Task<> _test(bool voice);
    // Saves `changes` together with any amount typed and not yet committed.
    void _change(const MartSettings::Changes &changes);
    // Takes the amounts typed in the number fields and not yet committed.
    MartSettings::Changes _typed();
    // Saves the amounts typed and not yet committed, if any (before another change of the page is
    // stored, and when the window closes).
    void _commitTyped();

    SettingsBoard *_board = nullptr;
    LoadStack *_stack = nullptr;
    QScrollArea *_scroll = nullptr;
    Switch *_sound = nullptr;
    QSlider *_volume = nullptr;
    QLabel *_percentText = nullptr;
    Chip *_ringPills[5] = {};
    Switch *_speak = nullptr;
    Switch *_pop = nullptr;
    Switch *_startWithComputer = nullptr;
    Button *_soundTest = nullptr;
    Button *_voiceTest = nullptr;
    Switch *_delivers = nullptr;
    Switch *_autoAccept = nullptr;
    NumberField *_minOrder = nullptr;
    NumberField *_deliveryFee = nullptr;
    NumberField *_prepMin = nullptr;
    Chip *_extraPills[4] = {};
    QLabel *_martValue = nullptr;
    QWidget *_phoneRow = nullptr;
    QLabel *_phoneValue = nullptr;
    QWidget *_contractRow = nullptr;
    QLabel *_contractValue = nullptr;
    Button *_logoutButton = nullptr;
    ChipRow *_printerChips = nullptr;
    QList<Chip *> _printerPills;
    QLabel *_noPrinter = nullptr;
    Chip *_paperPills[3] = {};
    Switch *_autoPrint = nullptr;
    Button *_testPrint = nullptr;
    QLabel *_savingLine = nullptr;
};
