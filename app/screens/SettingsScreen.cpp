#include "SettingsScreen.h"

#include "TolvaneApp.h"
#include "boards/SettingsBoard.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/Chip.h"
#include "widgets/ChipRow.h"
#include "widgets/Dialog.h"
#include "widgets/Icons.h"
#include "widgets/LoadError.h"
#include "widgets/LoadStack.h"
#include "widgets/NumberField.h"
#include "widgets/Surface.h"
#include "widgets/Switch.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int volumeSteps = 1000; // the slider's resolution: continuous to the owner's eye

// The volume slider. The wheel is not its: turned over it, it scrolls the page (a pass of the
// pointer over the slider while scrolling must not change the volume and ring). It takes the
// keyboard only by Tab, never from a click, so its keys are those of an owner who chose it.
class VolumeSlider final : public QSlider {
public:
    explicit VolumeSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void wheelEvent(QWheelEvent *e) override { e->ignore(); } // on to the page
};

const theme::SettingsStyle &look() { return theme::current().settings; }

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// The papers offered, in the order of their pills.
constexpr Paper papers[3] = {Paper::roll58, Paper::roll80, Paper::a4};

} // namespace

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look().ground);
    setPalette(pal);

    _board = new SettingsBoard(this);
    connect(_board, &SettingsBoard::changed, this, &SettingsScreen::_redraw);
    connect(_board, &SettingsBoard::saveFailed, this, [this](const QString &text) {
        if (stillShown(this)) // not over the page that replaced a signed-out shell
            Toast::show(this, text);
    });

    // 1. The progress indicator, only while the first load has not ended; 2. the failure pane.
    QPointer<SettingsBoard> board = _board;
    _stack = new LoadStack([board] {
        if (board)
            detach(board->load(), "loading the settings");
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

    // 3. The page.
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("settingsPage"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a pill or a switch leaves the keyboard where it was: a number being typed stays
    // in its field and is saved together with that change.
    _scroll->setFocusPolicy(Qt::NoFocus);
    theme::styleScrollBars(_scroll);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_page());
    _stack->addWidget(_scroll);

    _redraw();
    detach(_board->load(), "loading the settings");
}

// ---------------------------------------------------------------- building the page

QWidget *SettingsScreen::_page() {
    const auto &st = look();
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(canvas);
    page->setMaximumWidth(st.pageWidth);
    centre->addStretch(1);
    centre->addWidget(page, 1000); // as wide as it may be, centred in what is left
    centre->addStretch(1);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(st.pagePadding);
    column->setSpacing(0);

    // "알림": this computer's alerts.
    QPointer<SettingsScreen> self(this);
    column->addWidget(_head(QStringLiteral("알림")));
    column->addWidget(_card({
        _switchRow(QStringLiteral("새 주문 소리"),
                   QStringLiteral("주문이 들어오면 소리로 알립니다. 꺼 두면 화면을 봐야만 알 수 있어요."), &_sound,
                   [this](bool on) {
                       _commitTyped(); // an amount typed before this change is not left behind
                       _board->setSound(on);
                   }),
        _sliderRow(),
        _stepRow(),
        _switchRow(QStringLiteral("말로도 알리기"),
                   QStringLiteral("「새 주문 2건이 들어왔습니다」처럼 말해 줍니다. 인터넷이 끊겨도 말로 알려요 — "
                                  "소리만으로는 주문이 온 것과 끊긴 것을 못 가립니다."),
                   &_speak,
                   [this](bool on) {
                       _commitTyped();
                       detach(_board->setSpeak(on), "storing the speech setting");
                   }),
        _switchRow(QStringLiteral("창을 앞으로 꺼내기"),
                   QStringLiteral("주문이 오면 다른 프로그램 뒤에 있어도 이 창이 앞으로 나옵니다."), &_pop,
                   [this](bool on) {
                       _commitTyped();
                       _board->setPop(on);
                   }),
        _testRow(),
    }));

    // "주문 받기": the mart's settings on the server.
    column->addWidget(_head(QStringLiteral("주문 받기")));
    column->addWidget(_card({
        _switchRow(QStringLiteral("지금 주문 받기"),
                   QStringLiteral("끄면 손님 앱에서 이 마트에 주문을 넣을 수 없어요."), &_delivers,
                   [this](bool on) { _change({.delivers = on}); }),
        _switchRow(QStringLiteral("자동 접수"),
                   QStringLiteral("새 주문을 누르지 않아도 바로 「담는 중」이 됩니다. 바쁠 때 손님이 기다리지 않아요."),
                   &_autoAccept, [this](bool on) { _change({.autoAccept = on}); }),
        _numRow(QStringLiteral("최소 주문 금액"), &_minOrder, QStringLiteral("원"),
                [this](qint64 v) { _change({.minOrder = v}); }),
        _numRow(QStringLiteral("배달비"), &_deliveryFee, QStringLiteral("원"),
                [this](qint64 v) { _change({.deliveryFee = v}); }),
        _numRow(
            QStringLiteral("준비 시간"), &_prepMin, QStringLiteral("분"), [this](qint64 v) { _change({.prepMin = v}); },
            QStringLiteral("손님 앱에 「약 30분 뒤 도착」으로 뜹니다. 0이면 아무 말도 안 해요.")),
    }));

    // "오늘만": the extra time of a busy day.
    column->addWidget(_head(QStringLiteral("오늘만")));
    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(st.rowPadding);
        line->setSpacing(st.rowGap);
        line->addWidget(_labelHint(QStringLiteral("오늘 더 걸려요"),
                                   QStringLiteral("바쁜 날만 켜 두세요. 그만큼 더 잡아 말합니다.")),
                        1);
        QStringList texts;
        for (const int m : SettingsBoard::extraMinutes)
            texts << (m == 0 ? QStringLiteral("안 함") : QStringLiteral("+%1분").arg(m));
        line->addWidget(_stepChips(_extraPills, texts,
                                   [this](int k) { _change({.prepExtraMin = SettingsBoard::extraMinutes[k]}); }),
                        0, Qt::AlignVCenter);
        column->addWidget(_card({row}));
    }

    // "이 컴퓨터": start with the computer (read from the system when the page is shown).
    column->addWidget(_head(QStringLiteral("이 컴퓨터")));
    column->addWidget(_card({
        _switchRow(QStringLiteral("컴퓨터를 켜면 바로 시작"),
                   QStringLiteral("아침에 켜기만 하면 주문을 받을 준비가 됩니다."), &_startWithComputer,
                   [this](bool on) { _setStartWithComputer(on); }),
    }));

    // "인쇄": the counter's printer for the order slips.
    column->addWidget(_head(QStringLiteral("인쇄")));
    column->addWidget(_card({_printerRow(), _paperRow(),
                             _switchRow(QStringLiteral("주문이 들어오면 바로 인쇄"),
                                        QStringLiteral("새 주문마다 한 장씩, 한 번만 뽑아요. 다시 뽑으려면 주문 화면의 "
                                                       "「인쇄」를 누르세요."),
                                        &_autoPrint, [this](bool on) { _board->setAutoPrint(on); }),
                             _testPrintRow()}));

    // "가게": the mart's account, read-only.
    column->addWidget(_head(QStringLiteral("가게")));
    {
        auto *info = new QWidget;
        auto *lines = new QVBoxLayout(info);
        lines->setContentsMargins(st.rowPadding);
        lines->setSpacing(st.infoGap);
        lines->addWidget(_info(QStringLiteral("마트"), &_martValue));
        _phoneRow = _info(QStringLiteral("전화"), &_phoneValue);
        lines->addWidget(_phoneRow);
        _contractRow = _info(QStringLiteral("계약"), &_contractValue);
        lines->addWidget(_contractRow);
        auto *note = ui::label(QStringLiteral("가게 사진·소개·편의정보와 배달 가능 지역은 폰 앱에서 고쳐 주세요.\n"
                                              "사진을 찍어 올려야 해서 그쪽이 편합니다."),
                               st.noteFont, st.note, info);
        note->setObjectName(QStringLiteral("martNote"));
        note->setWordWrap(true);
        lines->addWidget(note);
        column->addWidget(_card({info}));
    }

    // The sign-out, and the saving line under it.
    column->addSpacing(st.logoutTop);
    _logoutButton = new Button(QStringLiteral("로그아웃"), st.logoutButton, page);
    _logoutButton->setObjectName(QStringLiteral("logout"));
    _logoutButton->setIconShape(Icon::logout);
    connect(_logoutButton, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->_logout(), "signing out");
    });
    column->addWidget(_logoutButton, 0, Qt::AlignHCenter);
    _savingLine = ui::label(QStringLiteral("저장하는 중…"), st.savingFont, st.saving, page);
    _savingLine->setObjectName(QStringLiteral("saving"));
    _savingLine->setAlignment(Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(_savingLine);
    column->addStretch(1);
    return canvas;
}

QWidget *SettingsScreen::_head(const QString &text) {
    const auto &st = look();
    auto *head = ui::label(text, st.headFont, st.head);
    head->setContentsMargins(4, st.headTop, 0, st.headGap);
    return head;
}

QWidget *SettingsScreen::_card(const QList<QWidget *> &rows) {
    auto *card = new Card(look().card);
    QVBoxLayout *column = card->column();
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (k > 0)
            column->addWidget(Surface::divider(theme::current().divider, Qt::Horizontal, card));
        rows[k]->setParent(card);
        column->addWidget(rows[k]);
    }
    return card;
}

QWidget *SettingsScreen::_labelHint(const QString &label, const QString &hint) {
    const auto &st = look();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(st.hintGap);
    column->addWidget(ui::label(label, st.labelFont, st.label, box));
    if (!hint.isEmpty()) {
        auto *grey = ui::label(hint, st.hintFont, st.hint, box);
        grey->setWordWrap(true);
        column->addWidget(grey);
    }
    return box;
}

// A row of a label (with its hint) on the left and a control on the right.
static QWidget *controlRow(QWidget *labelHint, QWidget *control) {
    const auto &st = look();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(st.rowPadding);
    line->setSpacing(st.rowGap);
    labelHint->setParent(row);
    line->addWidget(labelHint, 1);
    control->setParent(row);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QWidget *SettingsScreen::_switchRow(const QString &label, const QString &hint, Switch **control,
                                    std::function<void(bool)> onChange) {
    auto *s = new Switch(theme::current().switchStyle);
    s->setAccessibleName(label);
    *control = s;
    connect(s, &QAbstractButton::clicked, this, [onChange = std::move(onChange)](bool on) { onChange(on); });
    return controlRow(_labelHint(label, hint), s);
}

QWidget *SettingsScreen::_sliderRow() {
    const auto &st = look();
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    _volume = new VolumeSlider(box);
    _volume->setObjectName(QStringLiteral("volume"));
    _volume->setAccessibleName(QStringLiteral("소리 크기"));
    _volume->setRange(0, volumeSteps);
    _volume->setFixedWidth(st.sliderWidth);
    _volume->setStyleSheet(st.sliderSheet);
    _volume->setCursor(Qt::PointingHandCursor);
    line->addWidget(_volume);
    _percentText = ui::label({}, st.percentFont, st.percent, box);
    _percentText->setObjectName(QStringLiteral("percent"));
    _percentText->setFixedWidth(st.percentWidth);
    _percentText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(_percentText);

    // While dragging only the percentage follows; the end of the drag stores and plays the sound.
    connect(_volume, &QSlider::sliderMoved, this, [this](int v) { _board->showVolume(double(v) / volumeSteps); });
    connect(_volume, &QSlider::sliderReleased, this, [this] {
        _commitTyped();
        _board->setVolume(double(_volume->value()) / volumeSteps, true);
    });
    // Keys (and presses on the groove) move it in steps, one after another while a key is held:
    // the percentage follows each, the volume is stored and tried once they stop.
    connect(_volume, &QSlider::valueChanged, this, [this](int v) {
        if (_volume->isSliderDown())
            return;
        _commitTyped();
        _board->setVolume(double(v) / volumeSteps, false);
    });
    return controlRow(_labelHint(QStringLiteral("소리 크기"), {}), box);
}

QWidget *SettingsScreen::_stepRow() {
    QStringList texts;
    for (const int n : SettingsBoard::ringCounts)
        texts << (n >= 99 ? QStringLiteral("계속") : QStringLiteral("%1번").arg(n));
    return controlRow(_labelHint(QStringLiteral("몇 번 울릴까요"),
                                 QStringLiteral("접수할 때까지 10초마다 다시 울립니다. 한 번만 울리면 계산대 소음에 "
                                                "묻혀요.")),
                      _stepChips(_ringPills, texts, [this](int k) {
                          _commitTyped();
                          _board->setRepeat(SettingsBoard::ringCounts[k]);
                      }));
}

QWidget *SettingsScreen::_stepChips(Chip **pills, const QStringList &texts, std::function<void(int)> onChoose) {
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(look().pill.spacing);
    for (qsizetype k = 0; k < texts.size(); ++k) {
        Chip *pill = _pill(texts[k]);
        pill->setParent(box);
        connect(pill, &QAbstractButton::clicked, this, [onChoose, k] { onChoose(int(k)); });
        pills[k] = pill;
        line->addWidget(pill);
    }
    return box;
}

Chip *SettingsScreen::_pill(const QString &text) { return new Chip(text, look().pill); }

QWidget *SettingsScreen::_numRow(const QString &label, NumberField **field, const QString &unit,
                                 std::function<void(qint64)> onCommit, const QString &hint) {
    auto *f = new NumberField(unit, look().number);
    f->edit()->setAccessibleName(label);
    *field = f;
    connect(f, &NumberField::committed, this, [onCommit = std::move(onCommit)](qint64 v) { onCommit(v); });
    return controlRow(_labelHint(label, hint), f);
}

QWidget *SettingsScreen::_testRow() {
    const auto &st = look();
    auto *buttons = new QWidget;
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    _soundTest = new Button(QStringLiteral("소리"), st.testButton, buttons);
    _soundTest->setObjectName(QStringLiteral("testSound"));
    _soundTest->setIconShape(Icon::volume);
    connect(_soundTest, &QAbstractButton::clicked, this, [this] { detach(_test(false), "playing the test sound"); });
    line->addWidget(_soundTest);
    _voiceTest = new Button(QStringLiteral("말"), st.testButton, buttons);
    _voiceTest->setObjectName(QStringLiteral("testVoice"));
    _voiceTest->setIconShape(Icon::speaking);
    connect(_voiceTest, &QAbstractButton::clicked, this, [this] { detach(_test(true), "speaking the test sentence"); });
    line->addWidget(_voiceTest);
    auto *text = ui::label(QStringLiteral("스피커가 없거나 음소거인 컴퓨터가 있어요. 한 번 눌러 확인해 주세요."),
                           st.hintFont, st.hint);
    text->setWordWrap(true);
    return controlRow(text, buttons);
}

QWidget *SettingsScreen::_printerRow() {
    const auto &st = look();
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(st.rowPadding);
    column->setSpacing(st.rowGap / 2);
    column->addWidget(_labelHint(QStringLiteral("프린터"),
                                 QStringLiteral("계산대 옆 영수증 프린터를 고르세요. 목록에 없으면 컴퓨터에 먼저 "
                                                "연결해 주세요.")));
    _printerChips = new ChipRow(look().pill.spacing, row); // made again when the printers change
    _printerChips->setObjectName(QStringLiteral("printers"));
    column->addWidget(_printerChips);
    _noPrinter = ui::label(QStringLiteral("프린터가 없어요"), st.hintFont, st.hint, row);
    _noPrinter->setObjectName(QStringLiteral("noPrinter"));
    column->addWidget(_noPrinter);
    return row;
}

QWidget *SettingsScreen::_paperRow() {
    QStringList texts{QStringLiteral("58mm"), QStringLiteral("80mm"), QStringLiteral("A4")};
    return controlRow(_labelHint(QStringLiteral("종이"), QStringLiteral("영수증 프린터는 보통 58mm나 80mm예요.")),
                      _stepChips(_paperPills, texts, [this](int k) { _board->choosePaper(papers[k]); }));
}

QWidget *SettingsScreen::_testPrintRow() {
    _testPrint = new Button(QStringLiteral("시험 인쇄"), look().testButton);
    _testPrint->setObjectName(QStringLiteral("testPrint"));
    connect(_testPrint, &QAbstractButton::clicked, this, [this] { detach(_printTest(), "printing a test slip"); });
    return controlRow(_labelHint(QStringLiteral("한 장 뽑아 보기"),
                                 QStringLiteral("프린터와 종이가 맞는지 주문서 한 장을 뽑아 봅니다.")),
                      _testPrint);
}

QCoro::Task<> SettingsScreen::_printTest() {
    QPointer self(this);
    const QString why = co_await _board->testPrint();
    if (stillShown(self))
        Toast::show(this, why.isEmpty() ? QStringLiteral("시험 인쇄를 보냈어요.") : why);
}

void SettingsScreen::_redrawPrinters() {
    const PrintSettings p = _board->printSettings();
    // The chips: "인쇄 안 함", the system's printers, and the chosen one even when it is not
    // connected now.
    QStringList names{QString()};
    names << _board->printers();
    if (!p.printer.isEmpty() && !names.contains(p.printer))
        names << p.printer;
    const bool remade = _printerChips->remake(names, [this, &names](qsizetype k) {
        const QString name = names[k];
        Chip *chip = _pill(name.isEmpty() ? QStringLiteral("인쇄 안 함") : name);
        connect(chip, &QAbstractButton::clicked, this, [this, name] { _board->choosePrinter(name); });
        return chip;
    });
    if (remade) {
        _printerPills.clear();
        for (QWidget *chip : _printerChips->chips())
            _printerPills << static_cast<Chip *>(chip);
    }
    for (qsizetype k = 0; k < names.size(); ++k)
        _printerPills[k]->setTone(names[k] == p.printer ? Chip::Tone::current : Chip::Tone::plain);
    _noPrinter->setVisible(_board->printersAsked() && _board->printers().isEmpty());
    for (int k = 0; k < 3; ++k)
        _paperPills[k]->setTone(papers[k] == p.paper ? Chip::Tone::current : Chip::Tone::plain);
    _autoPrint->setChecked(p.autoPrint);
}

QWidget *SettingsScreen::_info(const QString &label, QLabel **value) {
    const auto &st = look();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *name = ui::label(label, st.infoLabelFont, st.infoLabel, row);
    name->setFixedWidth(st.infoLabelWidth);
    line->addWidget(name);
    *value = ui::label({}, st.infoValueFont, st.infoValue, row);
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(*value, 1);
    return row;
}

// ---------------------------------------------------------------- alert settings

QCoro::Task<> SettingsScreen::_test(bool voice) {
    QPointer self(this);
    const QString told = co_await _board->test(voice);
    if (stillShown(self) && !told.isEmpty())
        Toast::show(this, told);
}

// ---------------------------------------------------------------- mart settings

MartSettings::Changes SettingsScreen::_typed() {
    MartSettings::Changes typed;
    typed.minOrder = _minOrder->takeTyped();
    typed.deliveryFee = _deliveryFee->takeTyped();
    typed.prepMin = _prepMin->takeTyped();
    return typed;
}

void SettingsScreen::_change(const MartSettings::Changes &changes) {
    // An amount typed and not yet committed (a pill or a switch takes no keyboard focus, so the
    // field still holds it) goes in the same record: saved apart, the two saves could reach the
    // server in either order.
    const MartSettings::Changes typed = _typed();
    if (const auto &settings = _board->settings())
        detach(_board->save(settings->copyWith(typed).copyWith(changes)), "saving the settings");
}

void SettingsScreen::_commitTyped() {
    const MartSettings::Changes typed = _typed();
    if (const auto &settings = _board->settings(); settings && (typed.minOrder || typed.deliveryFee || typed.prepMin))
        detach(_board->save(settings->copyWith(typed)), "saving a typed amount");
}

// ---------------------------------------------------------------- sign-out

QCoro::Task<> SettingsScreen::_logout() {
    QPointer self(this);
    Dialog::Spec spec{QStringLiteral("로그아웃할까요?"), QStringLiteral("나가면 새 주문 알림도 멈춥니다.")};
    spec.buttons = {{QStringLiteral("닫기"), Dialog::Kind::text},
                    {QStringLiteral("로그아웃"), Dialog::Kind::dangerText}};
    const int answer = co_await Dialog::ask(this, spec);
    if (!stillShown(self) || answer != 1)
        co_return;
    co_await _board->logout(); // the app then replaces every page with the sign-in screen
}

// ---------------------------------------------------------------- drawing

QWidget *SettingsScreen::current() const { return _stack->currentWidget(); }

LoadError *SettingsScreen::loadError() const { return _stack->failure(); }

void SettingsScreen::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The autostart entry is read from the disk here, not at every drawing (the slider draws the
    // page at every move of the mouse): it may have been changed outside the program while
    // another pane was shown.
    _board->readStartWithComputer();
    // The printers too: one may have been connected meanwhile (asked away from the UI thread).
    detach(_board->loadPrinters(), "asking for the printers");
    // The window's close commits what is typed; the window is known once the page is shown.
    if (QWidget *w = window(); w != this)
        w->installEventFilter(this);
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Close && watched == window()) {
        // Closing the program keeps what the owner changed last: an amount typed and not yet
        // committed is saved (the program waits for it), a volume set by keys is stored.
        _commitTyped();
        _board->storePending();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsScreen::_setStartWithComputer(bool on) {
    _commitTyped();
    if (const QString why = _board->setStartWithComputer(on); !why.isEmpty())
        Toast::show(this, why);
    _redraw(); // what the system now holds
}

void SettingsScreen::_redraw() {
    const SettingsBoard &b = *_board;
    if (!_stack->showState(b.loading(), b.error()))
        return;
    _stack->setCurrentWidget(_scroll);

    // This computer's settings.
    const LocalSettings &w = b.local();
    _sound->setChecked(w.sound());
    if (!_volume->isSliderDown()) {
        const QSignalBlocker quiet(_volume);
        _volume->setValue(int(std::lround(w.volume() * volumeSteps)));
    }
    _percentText->setText(SettingsBoard::percent(w.volume()));
    const int ring = SettingsBoard::ringPill(w.repeat());
    for (int k = 0; k < 5; ++k)
        _ringPills[k]->setTone(k == ring ? Chip::Tone::current : Chip::Tone::plain);
    _speak->setChecked(w.speak());
    _pop->setChecked(w.pop());
    _startWithComputer->setChecked(w.startWithComputer());

    // The mart's settings.
    if (b.settings()) {
        const MartSettings &s = *b.settings();
        _delivers->setChecked(s.delivers);
        _autoAccept->setChecked(s.autoAccept);
        _minOrder->fill(s.minOrder);
        _deliveryFee->fill(s.deliveryFee);
        _prepMin->fill(s.prepMin);
        for (int k = 0; k < 4; ++k)
            _extraPills[k]->setTone(SettingsBoard::extraMinutes[k] == s.prepExtraMin ? Chip::Tone::current
                                                                                     : Chip::Tone::plain);
    }

    // The mart's account.
    const std::optional<MartInfo> &mart = b.mart();
    _martValue->setText(orDash(b.martName()));
    _phoneRow->setVisible(mart && !mart->phone.isEmpty());
    if (mart)
        _phoneValue->setText(mart->phone);
    const std::optional<QString> contract = mart ? SettingsBoard::contractLine(*mart) : std::nullopt;
    _contractRow->setVisible(contract.has_value());
    if (contract)
        _contractValue->setText(orDash(*contract));

    _redrawPrinters();
    _savingLine->setVisible(b.saving());
}
