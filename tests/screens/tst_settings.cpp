// The settings screen against a scriptable server on 127.0.0.1 with recording fakes: the alert rows
// bound to the watcher (sound off stopping a ringing series, the speech test, the slider's drag and
// release, the ring pills), the mart's settings saved at once (number fields with Enter and with a
// click outside, a failed save put back by a reload, overlapping saves), the mart's card, the load's
// failure pane, the sign-out with its dialog; and screenshots with the demo service's figures.

#include "Frame.h"
#include "OverlappingLoads.h"
#include "WatcherProbe.h"

#include "boards/SettingsBoard.h"
#include "screens/LoginScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/Shell.h"
#include "services/Autostart.h"
#include "services/PrintQueue.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/Dialog.h"
#include "widgets/LoadError.h"
#include "widgets/NumberField.h"
#include "widgets/Switch.h"
#include "widgets/Toast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifdef TOLVANE_WITH_DEMO_SERVICE
#include "DemoServiceFixture.h"
#endif

using namespace Qt::StringLiterals;

namespace {

const QString settingsPath = u"/marts/me/settings"_s;
const QString mePath = u"/marts/me"_s;
const QString testSentence = u"새 주문이 들어왔습니다. 소리가 들리면 잘 되고 있는 거예요."_s;

QByteArray settingsJson(qint64 minOrder = 10000, bool autoAccept = false, bool delivers = true) {
    return uR"({"min_order":%1,"delivery_fee":3000,"delivers":%3,"order_hours":[{"day":2,"open":"10:00","close":"20:00","closed":true}],"prep_min":30,"prep_extra_min":10,"auto_accept":%2,"bag_offer":true,"bag_price":100,"ice_offer":false,"ice_price":0})"_s
        .arg(minOrder)
        .arg(autoAccept ? u"true"_s : u"false"_s)
        .arg(delivers ? u"true"_s : u"false"_s)
        .toUtf8();
}

// XDG_CONFIG_HOME pointed at a folder of the test's own while it lives (the autostart entry's home).
struct ConfigHome {
    QTemporaryDir dir;
    QByteArray before = qgetenv("XDG_CONFIG_HOME");
    ConfigHome() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    ~ConfigHome() {
        if (before.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", before);
    }
    QString entry() const { return dir.path() + u"/autostart/tolvane.desktop"_s; }
};

const QByteArray martJson =
    R"({"name":"행복마트","tel":"02-123-4567","contract_start":"2025-01-01","contract_end":"2026-12-31","contract_days_left":15})";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QWidget> window;
    QPointer<SettingsScreen> screen;

    // The server stores what it is sent and answers with it.
    void serveSettings(const QByteArray &initial = settingsJson()) {
        auto stored = std::make_shared<QByteArray>(initial);
        server->on("GET", settingsPath, [stored](const HttpRequest &) { return HttpReply::json(200, *stored); });
        server->on("PUT", settingsPath, [stored](const HttpRequest &r) {
            *stored = r.body;
            return HttpReply::json(200, r.body);
        });
    }

    // A screen as a page of a navigation stack (whose empty spots end text editing), in a window of
    // 1280 x 820, after its first load.
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *nav = new NavStack(window.get());
        layout->addWidget(nav);
        screen = new SettingsScreen;
        nav->push(screen);
        QVERIFY(frame::showActive(window.get()));
        QTRY_VERIFY(!screen->board()->loading());
    }

    QList<HttpRequest> saves() const { return server->requestsTo("PUT", settingsPath); }

    // Types `text` into the field as the owner would (it holds the keyboard first).
    static void type(NumberField *field, const QString &text) {
        field->edit()->setFocus(Qt::MouseFocusReason);
        field->edit()->selectAll();
        field->edit()->del();
        field->edit()->insert(text);
    }

    // A press on an empty spot of the page (the mart card's note): it takes the keyboard from the field.
    void clickOutside() {
        auto *note = screen->findChild<QLabel *>(u"martNote"_s);
        screen->page()->ensureWidgetVisible(note);
        QTest::mouseClick(note, Qt::LeftButton);
    }

    void startWatcher() {
        await::run(Watcher::i().start(), 10000);
        QVERIFY(probe(Watcher::i()).voiceReady());
        fakes.clearCalls();
    }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        RadaApiProbe::setToken(u"tok"_s);
        RadaApiProbe::setMartName(u"우리가게"_s);
        server->on("GET", mePath, HttpReply::json(200, martJson));
    }

    void cleanup() {
        window.reset();
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    // ---------------------------------------------------------------- alerts

    void soundOffWhileRingingStopsAtOnce() {
        serveSettings();
        open();
        startWatcher();
        auto &w = Watcher::i();
        QVERIFY(screen->soundSwitch()->isChecked());
        probe(w).ringsLeft() = 4;
        probe(w).ringTimer()->start(10000);
        const int stops = fakes.audio->player()->stops;
        QTest::mouseClick(screen->soundSwitch(), Qt::LeftButton);
        QVERIFY(!LocalSettings::i().sound());
        QCOMPARE(probe(w).ringsLeft(), 0);
        QVERIFY(!probe(w).ringTimer()->isActive());
        QCOMPARE(fakes.audio->player()->stops, stops + 1);
        QTRY_COMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(false));
        QVERIFY(!screen->soundSwitch()->isChecked());
        // Turning it on stops nothing.
        QTest::mouseClick(screen->soundSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(true));
        QCOMPARE(fakes.audio->player()->stops, stops + 1);
    }

    void speechOnSpeaksTheTestSentence() {
        serveSettings();
        fakes.preferences->values.insert(u"watch.speak"_s, false); // what the watcher reads at its start
        open();
        startWatcher();
        QVERIFY(!screen->speakSwitch()->isChecked());
        QTest::mouseClick(screen->speakSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fakes.speech->spoken, QStringList{testSentence});
        QCOMPARE(fakes.preferences->values.value(u"watch.speak"_s), QVariant(true));
        // Off: stored, and nothing said.
        QTest::mouseClick(screen->speakSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fakes.preferences->values.value(u"watch.speak"_s), QVariant(false));
        QCOMPARE(fakes.speech->spoken, QStringList{testSentence});
        // The window switch, and the two test buttons (the voice says nothing while speech is off).
        QTest::mouseClick(screen->popSwitch(), Qt::LeftButton);
        QTRY_COMPARE(fakes.preferences->values.value(u"watch.pop"_s), QVariant(false));
        QTest::mouseClick(screen->soundTest(), Qt::LeftButton);
        QTRY_COMPARE(fakes.audio->plays(), QStringList{u"sounds/new_order.wav"_s});
        QTest::mouseClick(screen->voiceTest(), Qt::LeftButton);
        QCOMPARE(fakes.speech->spoken, QStringList{testSentence});
    }

    // The test buttons say when nothing could be heard: that is what they are for.
    void testButtonsSayWhenNothingWasHeard_data() {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("speak");
        QTest::addColumn<QString>("told");
        QTest::newRow("sound, no audio device")
            << false << true << u"소리가 나지 않았어요. 스피커와 소리 장치를 확인해 주세요."_s;
        QTest::newRow("voice, no audio device")
            << true << true << u"말소리가 나지 않았어요. 스피커와 음성 장치를 확인해 주세요."_s;
        QTest::newRow("voice, speech off") << true << false << u"새 주문 소리와 말로도 알리기가 켜져 있어야 말해요."_s;
    }
    void testButtonsSayWhenNothingWasHeard() {
        QFETCH(bool, voice);
        QFETCH(bool, speak);
        QFETCH(QString, told);
        serveSettings();
        fakes.preferences->values.insert(u"watch.speak"_s, speak);
        open();
        startWatcher();
        if (speak) {
            QTest::mouseClick(voice ? screen->voiceTest() : screen->soundTest(), Qt::LeftButton);
            QTest::qWait(100);
            QVERIFY(!Toast::shown(screen)); // heard: nothing to say
        }
        fakes.audio->heard = false;
        fakes.speech->heard = false;
        QTest::mouseClick(voice ? screen->voiceTest() : screen->soundTest(), Qt::LeftButton);
        QTRY_VERIFY(Toast::shown(screen));
        QCOMPARE(Toast::shown(screen)->text(), told);
    }

    // The "이 컴퓨터" switch against a configuration folder of the test's own.
    void startWithTheComputer() {
        const ConfigHome config;
        const QString entry = config.entry();
        serveSettings();
        open();
        Switch *start = screen->startWithComputerSwitch();
        QVERIFY(!start->isChecked());
        screen->page()->ensureWidgetVisible(start);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(QFile::exists(entry));
        QVERIFY(start->isChecked());
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QVERIFY2(text.contains(u"\nExec="_s + autostart::execQuoted(QCoreApplication::applicationFilePath()) + u'\n'),
                 qPrintable(text));
        // Off removes it.
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!start->isChecked());
        // On again, then removed by hand while another pane is shown: back on this pane it is off.
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(start->isChecked());
        screen->hide();
        QVERIFY(QFile::remove(entry));
        screen->show();
        QVERIFY(!start->isChecked());

        // The entry is read when the page is shown and after the switch changed, not at each drawing
        // (the slider draws the page at every move of the mouse): removed by hand while the page is
        // shown, it still reads as on until the page is shown again.
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(start->isChecked());
        QVERIFY(QFile::remove(entry));
        QSlider *slider = screen->volumeSlider();
        slider->setSliderDown(true);
        for (const int v : {800, 700, 600})
            slider->setSliderPosition(v); // each move draws the page
        slider->setSliderDown(false);
        Q_EMIT screen->board()->changed();
        QCOMPARE(screen->percentText()->text(), u"60%"_s);
        QVERIFY(start->isChecked());
        screen->hide();
        screen->show();
        QVERIFY(!start->isChecked());
    }

    void volumeDragAndRelease() {
        serveSettings();
        open();
        startWatcher();
        QSlider *slider = screen->volumeSlider();
        QCOMPARE(screen->percentText()->text(), u"100%"_s);
        // Dragging: the percentage follows, nothing is stored or played.
        slider->setSliderDown(true);
        slider->setSliderPosition(625);
        QCOMPARE(screen->percentText()->text(), u"63%"_s); // 62.5 rounds away from zero
        slider->setSliderPosition(250);
        QCOMPARE(screen->percentText()->text(), u"25%"_s);
        QCOMPARE(LocalSettings::i().volume(), 0.25);
        QVERIFY(fakes.preferences->calls.filter(u"watch.volume"_s).isEmpty());
        QVERIFY(fakes.audio->plays().isEmpty());
        // Released: stored, then played once at the new volume.
        slider->setSliderDown(false);
        QTRY_COMPARE(fakes.audio->plays(), QStringList{u"sounds/new_order.wav"_s});
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s), QVariant(0.25));
        QCOMPARE(fakes.audio->player()->volume, 0.25);
        const QStringList order = fakes.calls().filter(QRegularExpression(u"watch.volume|audio.play"_s));
        QCOMPARE(order,
                 (QStringList{u"preferences.setReal watch.volume 0.25"_s, u"audio.play sounds/new_order.wav"_s}));
    }

    // The wheel turned over the slider scrolls the page: the volume stays, nothing is stored, nothing
    // rings (six notches once stored 98% and rang six times).
    void wheelOverTheVolumeScrollsThePage() {
        serveSettings();
        open();
        startWatcher();
        LocalSettings::i().setVolume(0.5); // the page draws it again
        QSlider *slider = screen->volumeSlider();
        QScrollBar *bar = screen->page()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
        for (int notch = 0; notch < 6; ++notch) {
            const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel); // as from the mouse: it goes on to the parents
            qApp->notify(slider, &wheel);
        }
        QVERIFY(bar->value() > 0);
        QCOMPARE(slider->value(), 500);
        QCOMPARE(screen->percentText()->text(), u"50%"_s);
        QTest::qWait(SettingsBoard::volumeSettleMs + 200);
        QCOMPARE(LocalSettings::i().volume(), 0.5);
        QVERIFY(fakes.preferences->calls.filter(u"watch.volume"_s).isEmpty());
        QVERIFY(fakes.audio->plays().isEmpty());
        screen->page()->ensureWidgetVisible(slider);
        window->grab().save(frame::screenshotPath(u"settings-after-wheel"_s));
    }

    // Keys move the volume only while the slider holds the keyboard (by Tab; a click does not give
    // it): each step shows at once, the volume is stored and tried once the keys stop.
    void keysChangeTheVolumeOnceTheyStop() {
        serveSettings();
        open();
        startWatcher();
        LocalSettings::i().setVolume(0.5); // the page draws it again
        QSlider *slider = screen->volumeSlider();
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
        QVERIFY(!slider->hasFocus());
        QTRY_COMPARE(fakes.audio->plays().size(), 1); // the click on the groove, once
        const double clicked = LocalSettings::i().volume();
        fakes.clearCalls(); // the plays stay counted
        slider->setFocus(Qt::TabFocusReason);
        QVERIFY(slider->hasFocus());
        for (int k = 0; k < 3; ++k) {
            QTest::keyClick(slider, Qt::Key_PageUp);
            QTest::qWait(100);
        }
        QCOMPARE(LocalSettings::i().volume(), clicked + 0.03);
        QCOMPARE(screen->percentText()->text(), SettingsBoard::percent(LocalSettings::i().volume())); // at once
        QVERIFY(fakes.preferences->calls.filter(u"watch.volume"_s).isEmpty());
        QCOMPARE(fakes.audio->plays().size(), 1);
        QTRY_COMPARE(fakes.audio->plays().size(), 2);
        QCOMPARE(fakes.preferences->calls.filter(u"watch.volume"_s).size(), 1);
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s).toDouble(), clicked + 0.03);
        QTest::qWait(SettingsBoard::volumeSettleMs + 100);
        QCOMPARE(fakes.audio->plays().size(), 2);
        // A step made just before the window closes is stored as it closes (without a ring).
        QTest::keyClick(slider, Qt::Key_PageUp);
        QVERIFY(window->close());
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s).toDouble(), clicked + 0.04);
        QTest::qWait(SettingsBoard::volumeSettleMs + 100);
        QCOMPARE(fakes.audio->plays().size(), 2);
    }

    void percent_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << u"0%"_s;
        QTest::newRow("12.5 up") << 0.125 << u"13%"_s;
        QTest::newRow("37.5 up") << 0.375 << u"38%"_s;
        QTest::newRow("99.4 down") << 0.994 << u"99%"_s;
        QTest::newRow("1") << 1.0 << u"100%"_s;
    }
    void percent() {
        QFETCH(double, volume);
        QFETCH(QString, text);
        QCOMPARE(SettingsBoard::percent(volume), text);
    }

    void ringPills_data() {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("selected");
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("5") << 5 << 2;
        QTest::newRow("10") << 10 << 3;
        QTest::newRow("99: 계속") << 99 << 4;
        QTest::newRow("100: 계속 too") << 100 << 4;
        QTest::newRow("7: none") << 7 << -1;
    }
    void ringPills() {
        QFETCH(int, repeat);
        QFETCH(int, selected);
        serveSettings();
        LocalSettings::i().setRepeat(repeat);
        open();
        const QStringList texts{u"1번"_s, u"3번"_s, u"5번"_s, u"10번"_s, u"계속"_s};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(screen->ringPill(k)->text(), texts[k]);
            QCOMPARE(screen->ringPill(k)->tone(), k == selected ? Chip::Tone::current : Chip::Tone::plain);
        }
        // Choosing "계속" stores 99; choosing it again stores it again.
        QTest::mouseClick(screen->ringPill(4), Qt::LeftButton);
        QTRY_COMPARE(fakes.preferences->values.value(u"watch.repeat"_s), QVariant(qint64(99)));
        QTest::mouseClick(screen->ringPill(4), Qt::LeftButton);
        QTRY_COMPARE(fakes.preferences->calls.filter(u"setInteger watch.repeat 99"_s).size(), 2);
        QCOMPARE(screen->ringPill(4)->tone(), Chip::Tone::current);
    }

    // ---------------------------------------------------------------- mart settings

    void numberFields() {
        serveSettings();
        open();
        QCOMPARE(screen->minOrderField()->edit()->text(), u"10000"_s);
        QCOMPARE(screen->deliveryFeeField()->edit()->text(), u"3000"_s);
        QCOMPARE(screen->prepMinField()->edit()->text(), u"30"_s);

        // 12,000 with Enter: 12000, the rest of the record as loaded.
        type(screen->minOrderField(), u"12,000"_s);
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 1);
        QJsonObject sent = saves()[0].json();
        QCOMPARE(sent.value(u"min_order"_s).toInteger(), 12000);
        QCOMPARE(sent.value(u"delivery_fee"_s).toInteger(), 3000);
        QCOMPARE(sent.value(u"prep_extra_min"_s).toInteger(), 10);
        QCOMPARE(sent.value(u"bag_price"_s).toInteger(), 100);
        QCOMPARE(sent.value(u"order_hours"_s).toArray().size(), 7);
        QTRY_VERIFY(!screen->board()->saving());
        QCOMPARE(screen->minOrderField()->edit()->text(), u"12000"_s);

        // Enter saves also an unchanged value; a click outside then saves nothing.
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 2);
        QTRY_VERIFY(!screen->board()->saving());
        clickOutside();
        QVERIFY(!screen->minOrderField()->edit()->hasFocus());
        QTest::qWait(200);
        QCOMPARE(saves().size(), 2);

        // Empty with Enter: 0. Digits that do not fit: 0.
        type(screen->deliveryFeeField(), QString());
        QTest::keyClick(screen->deliveryFeeField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 3);
        QCOMPARE(saves()[2].json().value(u"delivery_fee"_s).toInteger(), 0);
        QTRY_VERIFY(!screen->board()->saving());
        type(screen->prepMinField(), u"99999999999999999999분"_s);
        QTest::keyClick(screen->prepMinField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 4);
        QCOMPARE(saves()[3].json().value(u"prep_min"_s).toInteger(), 0);
        QTRY_VERIFY(!screen->board()->saving());

        // A changed value and a click outside: saved.
        type(screen->prepMinField(), u"25"_s);
        clickOutside();
        QTRY_COMPARE(saves().size(), 5);
        QCOMPARE(saves()[4].json().value(u"prep_min"_s).toInteger(), 25);
        QCOMPARE(NumberField::read(u"1a2-3"_s), 123);
    }

    // An amount typed and not yet committed goes with the next change of the page (in the same
    // record, one save), and is saved when the window closes: pills and switches take no keyboard
    // focus, so the field still holds it.
    void aTypedAmountIsNotLeftBehind_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a busy-day pill") << u"extra"_s;
        QTest::newRow("the switch 지금 주문 받기") << u"delivers"_s;
        QTest::newRow("a ring count") << u"ring"_s;
        QTest::newRow("the switch 새 주문 소리") << u"sound"_s;
        QTest::newRow("the window closing") << u"close"_s;
    }
    void aTypedAmountIsNotLeftBehind() {
        QFETCH(QString, what);
        serveSettings();
        open();
        type(screen->deliveryFeeField(), u"3,500원"_s);
        QVERIFY(screen->deliveryFeeField()->edit()->hasFocus());
        if (what == u"extra"_s)
            QTest::mouseClick(screen->extraPill(2), Qt::LeftButton);
        else if (what == u"delivers"_s)
            QTest::mouseClick(screen->deliversSwitch(), Qt::LeftButton);
        else if (what == u"ring"_s)
            QTest::mouseClick(screen->ringPill(0), Qt::LeftButton);
        else if (what == u"sound"_s)
            QTest::mouseClick(screen->soundSwitch(), Qt::LeftButton);
        else
            QVERIFY(window->close());
        QTRY_COMPARE(saves().size(), 1);
        const QJsonObject sent = saves()[0].json();
        QCOMPARE(sent.value(u"delivery_fee"_s).toInteger(), 3500);
        QCOMPARE(sent.value(u"prep_extra_min"_s).toInteger(), what == u"extra"_s ? 20 : 10);
        QCOMPARE(sent.value(u"delivers"_s).toBool(), what != u"delivers"_s);
        if (what == u"ring"_s)
            QTRY_COMPARE(fakes.preferences->values.value(u"watch.repeat"_s), QVariant(qint64(1)));
        if (what == u"sound"_s)
            QTRY_COMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(false));
        QTRY_VERIFY(!screen->board()->saving());
        // Committed once: leaving the field afterwards saves nothing more.
        if (what != u"close"_s)
            clickOutside();
        QTest::qWait(200);
        QCOMPARE(saves().size(), 1);
    }

    void pillsAndSwitchesSaveAtOnce() {
        serveSettings();
        open();
        const QStringList texts{u"안 함"_s, u"+10분"_s, u"+20분"_s, u"+30분"_s};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(screen->extraPill(k)->text(), texts[k]);
            QCOMPARE(screen->extraPill(k)->tone(), k == 1 ? Chip::Tone::current : Chip::Tone::plain);
        }
        QTest::mouseClick(screen->extraPill(1), Qt::LeftButton); // the selected one: saved again
        QTRY_COMPARE(saves().size(), 1);
        QCOMPARE(saves()[0].json().value(u"prep_extra_min"_s).toInteger(), 10);
        QTest::mouseClick(screen->extraPill(3), Qt::LeftButton);
        QCOMPARE(screen->extraPill(3)->tone(), Chip::Tone::current); // at once
        QTRY_COMPARE(saves().size(), 2);
        QCOMPARE(saves()[1].json().value(u"prep_extra_min"_s).toInteger(), 30);
        QTest::mouseClick(screen->deliversSwitch(), Qt::LeftButton);
        QTRY_COMPARE(saves().size(), 3);
        QCOMPARE(saves()[2].json().value(u"delivers"_s).toBool(true), false);
        QCOMPARE(saves()[2].json().value(u"prep_extra_min"_s).toInteger(), 30);
    }

    void failedSaveShowsTheServersValueAgain() {
        serveSettings();
        open();
        server->on("PUT", settingsPath, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(400, R"({"detail":"지금은 바꿀 수 없어요"})");
            r.delayMs = 400;
            return r;
        });
        const int loads = int(server->requestsTo("GET", settingsPath).size());
        QVERIFY(!screen->autoAcceptSwitch()->isChecked());
        QTest::mouseClick(screen->autoAcceptSwitch(), Qt::LeftButton);
        // At once: the new value and the saving line.
        QVERIFY(screen->autoAcceptSwitch()->isChecked());
        QVERIFY(screen->savingLine()->isVisibleTo(screen));
        QCOMPARE(screen->savingLine()->text(), u"저장하는 중…"_s);
        QCoreApplication::processEvents(); // the page laid out again with the line
        screen->page()->ensureWidgetVisible(screen->savingLine());
        window->grab().save(frame::screenshotPath(u"settings-saving"_s));
        // Refused: the reason as a toast, then the server's value after a reload.
        QTRY_VERIFY(Toast::shown(screen));
        QCOMPARE(Toast::shown(screen)->text(), u"지금은 바꿀 수 없어요"_s);
        QTRY_COMPARE(server->requestsTo("GET", settingsPath).size(), loads + 1);
        QTRY_VERIFY(!screen->autoAcceptSwitch()->isChecked());
        QVERIFY(!screen->savingLine()->isVisibleTo(screen));
        QCOMPARE(screen->current(), screen->page());
    }

    // Two quick changes: the older save answering last does not put its record back.
    void onlyTheNewestSaveIsShown() {
        serveSettings();
        open();
        server->on("PUT", settingsPath, [](const HttpRequest &r) {
            HttpReply reply = HttpReply::json(200, r.body);
            reply.delayMs = r.json().value(u"min_order"_s).toInteger() == 1000 ? 700 : 0;
            return reply;
        });
        type(screen->minOrderField(), u"1000"_s);
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        type(screen->minOrderField(), u"2000"_s);
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(saves().size(), 2);
        QTest::qWait(200); // the newer one answered, the older one not yet
        QVERIFY(screen->board()->saving());
        QVERIFY(screen->savingLine()->isVisibleTo(screen));
        QTRY_VERIFY(!screen->board()->saving()); // then the older one
        QCOMPARE(screen->board()->settings()->minOrder, 2000);
        QCOMPARE(screen->minOrderField()->edit()->text(), u"2000"_s);

        // A failure of an older save still shows its reason and loads again.
        const int loads = int(server->requestsTo("GET", settingsPath).size());
        server->on("PUT", settingsPath, [](const HttpRequest &r) {
            const bool older = r.json().value(u"min_order"_s).toInteger() == 3000;
            HttpReply reply = older ? HttpReply::json(500, R"({"detail":"잠시 뒤에"})") : HttpReply::json(200, r.body);
            reply.delayMs = older ? 500 : 0;
            return reply;
        });
        type(screen->minOrderField(), u"3000"_s);
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        type(screen->minOrderField(), u"4000"_s);
        QTest::keyClick(screen->minOrderField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(Toast::shown(screen) && Toast::shown(screen)->text() == u"잠시 뒤에"_s);
        QTRY_COMPARE(server->requestsTo("GET", settingsPath).size(), loads + 1);
    }

    // A save that ends after the screen is gone changes nothing and shows nothing, nor does its
    // failure start a load.
    void screenGoneWhileSaving() {
        serveSettings();
        open();
        server->on("PUT", settingsPath, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(500, R"({"detail":"늦은 답"})");
            r.delayMs = 300;
            return r;
        });
        const int loads = int(server->requestsTo("GET", settingsPath).size());
        QTest::mouseClick(screen->deliversSwitch(), Qt::LeftButton);
        QTRY_COMPARE(saves().size(), 1);
        QWidget *host = window.get();
        delete screen.data();
        QTest::qWait(600); // the refusal arrives for nobody
        QVERIFY(!Toast::shown(host));
        QCOMPARE(server->requestsTo("GET", settingsPath).size(), loads);
    }

    // A save refused because the session ended signs out: the sign-in screen shows; the refused
    // screen shows no toast there and loads nothing (it would go without a token); a dialog that
    // was open over the window goes with the screens.
    void refusedSessionSignsOutQuietly() {
        serveSettings();
        auto app = frame::appWindow();
        QVERIFY(frame::showActive(app.get()));
        auto *shell = frame::nav()->top();
        QTest::mouseClick(shell->findChild<QAbstractButton *>(u"rail3"_s), Qt::LeftButton);
        screen = shell->findChild<SettingsScreen *>();
        QTRY_VERIFY(!screen->board()->loading());
        HttpReply refused = HttpReply::json(401, R"({"detail":"다시 로그인해 주세요."})");
        refused.delayMs = 300;
        server->on("PUT", settingsPath, refused);
        const qsizetype loads = server->requestsTo("GET", settingsPath).size();
        QTest::mouseClick(screen->autoAcceptSwitch(), Qt::LeftButton);
        // While the save is out, the owner opens the sign-out question.
        screen->page()->ensureWidgetVisible(screen->logoutButton());
        QTest::mouseClick(screen->logoutButton(), Qt::LeftButton);
        QTRY_VERIFY(Dialog::openOver(app.get()));

        QTRY_VERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        QTRY_VERIFY(!Dialog::openOver(app.get()));
        QTest::qWait(300);
        QVERIFY(!Toast::shown(app.get()));
        QCOMPARE(server->requestsTo("GET", settingsPath).size(), loads);
        QCOMPARE(frame::nav()->pages().size(), 1);
        QTRY_VERIFY(!screen);
    }

    // ---------------------------------------------------------------- printing

    // The card "인쇄": the system's printers as chips (and "프린터가 없어요" without any), the paper,
    // the switch, the test print; every choice stored at once in the print queue's settings.
    void printCard() {
        struct Printers final : Printing {
            QStringList names;
            QList<Job> jobs;
            void print(Job job, std::function<void(QString)> done) override {
                jobs << job;
                QTimer::singleShot(0, [done] { done(QString()); });
            }
            void printers(std::function<void(QStringList)> done) override {
                QTimer::singleShot(0, [done, n = names] { done(n); });
            }
        };
        auto printing = std::make_shared<Printers>();
        PrintQueue::i().setPrinting(printing);
        PrintQueue::i().setSettings({});
        serveSettings();
        open();
        QTRY_VERIFY(screen->noPrinterLine()->isVisibleTo(screen));
        QCOMPARE(screen->printerPills().size(), 1);
        QCOMPARE(screen->printerPills().first()->text(), u"인쇄 안 함"_s);

        // A printer connected meanwhile shows when the page is shown again.
        printing->names = {u"영수증 프린터"_s, u"사무실 프린터"_s};
        screen->hide();
        screen->show();
        QTRY_COMPARE(screen->printerPills().size(), 3);
        QVERIFY(!screen->noPrinterLine()->isVisibleTo(screen));
        screen->page()->ensureWidgetVisible(screen->testPrintButton());
        QTest::mouseClick(screen->printerPills()[1], Qt::LeftButton);
        QTest::mouseClick(screen->paperPill(0), Qt::LeftButton);
        QTest::mouseClick(screen->autoPrintSwitch(), Qt::LeftButton);
        QCOMPARE(PrintQueue::i().settings(), (PrintSettings{u"영수증 프린터"_s, Paper::roll58, true}));
        QCOMPARE(fakes.preferences->values.value(u"print.printer"_s).toString(), u"영수증 프린터"_s);
        QCOMPARE(fakes.preferences->values.value(u"print.paper"_s).toString(), u"58"_s);
        QCOMPARE(screen->printerPills()[1]->tone(), Chip::Tone::current);
        QCOMPARE(screen->paperPill(0)->tone(), Chip::Tone::current);
        QVERIFY(screen->autoPrintSwitch()->isChecked());
        window->grab().save(frame::screenshotPath(u"settings-print"_s));

        QTest::mouseClick(screen->testPrintButton(), Qt::LeftButton);
        QTRY_VERIFY(Toast::shown(screen));
        QCOMPARE(Toast::shown(screen)->text(), u"시험 인쇄를 보냈어요."_s);
        QCOMPARE(printing->jobs.size(), 1);
        QCOMPARE(printing->jobs.first().printer, u"영수증 프린터"_s);
        QCOMPARE(printing->jobs.first().paper, Paper::roll58);
        PrintQueue::i().setPrinting(nullptr);
        PrintQueue::i().setSettings({});
    }

    // ---------------------------------------------------------------- the mart's card

    void martCard_data() {
        QTest::addColumn<QByteArray>("me"); // empty: the profile cannot be loaded
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone"); // empty: no line
        QTest::addColumn<QString>("contract");
        QTest::newRow("contract with days left")
            << martJson << u"행복마트"_s << u"02-123-4567"_s << u"2025-01-01 ~ 2026-12-31 · 15일 남음"_s;
        QTest::newRow("contract, days left unknown")
            << QByteArray(R"({"name":"행복마트","contract_start":"2025-01-01","contract_end":"2026-12-31"})")
            << u"행복마트"_s << QString() << u"2025-01-01 ~ 2026-12-31"_s;
        QTest::newRow("no end: no contract")
            << QByteArray(R"({"name":"","tel":"010","contract_start":"2025-01-01","contract_days_left":3})") << u"—"_s
            << u"010"_s << QString();
        QTest::newRow("profile missing: the stored name") << QByteArray() << u"우리가게"_s << QString() << QString();
    }
    void martCard() {
        QFETCH(QByteArray, me);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, contract);
        serveSettings();
        server->on("GET", mePath, me.isEmpty() ? HttpReply::json(500, "{}") : HttpReply::json(200, me));
        open();
        QCOMPARE(screen->current(), screen->page());
        QCOMPARE(screen->martLine()->text(), name);
        QCOMPARE(screen->phoneRow()->isVisibleTo(screen), !phone.isEmpty());
        if (!phone.isEmpty())
            QCOMPARE(screen->phoneLine()->text(), phone);
        QCOMPARE(screen->contractRow()->isVisibleTo(screen), !contract.isEmpty());
        if (!contract.isEmpty())
            QCOMPARE(screen->contractLine()->text(), contract);
    }

    // Overlapping loads: an answer older than settings shown is dropped, a failure as well as a
    // success; a failure makes nothing stale, so older settings arriving after it are shown.
    void overlappingLoads_data() {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerFails");
        QTest::addColumn<qint64>("shown"); // the minimum order shown; 0: the failure pane
        QTest::newRow("older settings after newer ones") << false << false << qint64(2000);
        QTest::newRow("older failure after newer settings") << true << false << qint64(2000);
        QTest::newRow("older settings after a newer failure") << false << true << qint64(1000);
    }
    void overlappingLoads() {
        QFETCH(bool, olderFails);
        QFETCH(bool, newerFails);
        QFETCH(qint64, shown);
        serveSettings();
        open();
        const HttpReply refused = HttpReply::json(500, R"({"detail":"잠시 뒤에"})");
        auto asked = overlap::counter();
        server->on("GET", settingsPath,
                   overlap::olderLast(asked, olderFails ? refused : HttpReply::json(200, settingsJson(1000)),
                                      newerFails ? refused : HttpReply::json(200, settingsJson(2000))));
        QVERIFY(overlap::run([this] { return screen->board()->load(); }, asked));
        QCOMPARE(screen->current() == screen->loadError(), shown == 0);
        if (shown) {
            QCOMPARE(screen->board()->settings()->minOrder, shown);
            QCOMPARE(screen->minOrderField()->edit()->text(), QString::number(shown));
        }
    }

    void failedLoadAndRetry() {
        server->on("GET", settingsPath, HttpReply::json(500, R"({"detail":"설정을 못 읽었어요"})"));
        open();
        QCOMPARE(screen->current(), screen->loadError());
        QCOMPARE(screen->loadError()->message(), u"설정을 못 읽었어요"_s);
        serveSettings();
        QTest::mouseClick(screen->loadError()->findChild<QAbstractButton *>(u"retry"_s), Qt::LeftButton);
        QTRY_COMPARE(screen->current(), screen->page());
        QCOMPARE(screen->minOrderField()->edit()->text(), u"10000"_s);
    }

    // ---------------------------------------------------------------- sign-out

    void signOut() {
        serveSettings();
        server->otherwise(HttpReply::json(200, "{}"));
        fakes.preferences->values.insert(u"rada.mart_name"_s, u"우리가게"_s);
        fakes.preferences->values.insert(StoredCopies::cachePrefix + u"orders"_s, u"{}"_s);
        auto app = frame::appWindow();
        QVERIFY(frame::showActive(app.get()));
        startWatcher();
        QVERIFY(probe(Watcher::i()).pollTimer()->isActive());
        auto *shell = frame::nav()->top();
        QVERIFY(qobject_cast<Shell *>(shell));
        QTest::mouseClick(shell->findChild<QAbstractButton *>(u"rail3"_s), Qt::LeftButton);
        screen = shell->findChild<SettingsScreen *>();
        QTRY_VERIFY(!screen->board()->loading());
        Button *logout = screen->logoutButton();
        QCOMPARE(logout->text(), u"로그아웃"_s);
        QCOMPARE(logout->look().foreground, QColor::fromRgba(0xFFE03131u));
        screen->page()->ensureWidgetVisible(logout);

        // "닫기": everything as it was.
        QTest::mouseClick(logout, Qt::LeftButton);
        Dialog *dialog = nullptr;
        QTRY_VERIFY((dialog = Dialog::openOver(app.get())));
        QCOMPARE(dialog->button(0)->text(), u"닫기"_s);
        QCOMPARE(dialog->button(1)->text(), u"로그아웃"_s);
        QCOMPARE(dialog->button(1)->look().foreground, QColor::fromRgba(0xFFE03131u));
        app->grab().save(frame::screenshotPath(u"settings-logout-dialog"_s));
        QTest::mouseClick(dialog->button(0), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(app.get()));
        QCOMPARE(RadaApi::i().token(), u"tok"_s);
        QVERIFY(probe(Watcher::i()).pollTimer()->isActive());
        QCOMPARE(frame::nav()->top(), shell);

        // "로그아웃", without a network, while the sound rings.
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        probe(Watcher::i()).ringsLeft() = 3;
        probe(Watcher::i()).ringTimer()->start(10000);
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_VERIFY((dialog = Dialog::openOver(app.get())));
        QTest::mouseClick(dialog->button(1), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        QCOMPARE(frame::nav()->pages().size(), 1);
        QVERIFY(!probe(Watcher::i()).pollTimer()->isActive());
        QVERIFY(!probe(Watcher::i()).ringTimer()->isActive());
        QVERIFY(RadaApi::i().token().isEmpty());
        QVERIFY(RadaApi::i().martName().isEmpty());
        QVERIFY(!fakes.preferences->values.contains(u"rada.mart_name"_s));
        QVERIFY(!fakes.preferences->values.contains(StoredCopies::cachePrefix + u"orders"_s));
        QTRY_VERIFY(!screen); // the shell and its screens are gone
    }

    // ---------------------------------------------------------------- screenshots

    void screenshots() {
#ifdef TOLVANE_WITH_DEMO_SERVICE
        DemoService demo;
        if (!demo.started())
            QSKIP(qPrintable(demo.failure()));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(demo.port()));
        RadaApiProbe::setToken(demo.token());
        open();
        QCOMPARE(screen->current(), screen->page());
        window->grab().save(frame::screenshotPath(u"settings-top"_s));
        screen->page()->ensureWidgetVisible(screen->logoutButton());
        window->grab().save(frame::screenshotPath(u"settings-bottom"_s));
        QVERIFY(QFile::exists(frame::screenshotPath(u"settings-bottom"_s)));
#else
        QSKIP("built without the demo service");
#endif
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
