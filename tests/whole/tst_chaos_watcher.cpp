// Chaos test of the order watcher against the real demo service: the real watcher with its real
// periods (fakes only for the platform services) watches a demo service child process while orders
// are placed at random moments, some several within one poll period, and the service's fault controls
// drop connections, answer 500, slow down and stall at random. The mart starts without any order.
//
// The watcher starts during an outage, with orders placed meanwhile: they are announced once as
// orders waiting to be accepted, and nothing older is announced. Phase one then uses only faults
// after which no poll overlaps another (drops, 500s, latency well below the poll period). Phase two
// adds stalls, latencies just under the poll request's limit and requests that are never answered at
// all (the service holds them until the client gives up: more of them than a client keeps connections
// to one host), so that polls overlap. Last, the service revokes the session while orders keep
// coming: the owner is told once to sign in again, signs in, and the orders placed meanwhile are
// announced as waiting. Then the owner signs out and in again while orders keep coming, with a
// keychain that takes its time to store the new session. In every phase the numbers of the
// notifications add up to exactly the orders placed: each announced, none twice. Slips print by
// themselves throughout (the print queue and the orders list's board as the program wires them):
// every order placed comes out exactly once. Throughout, every run of two or more failed polls must have
// raised `cantWatch`, and the next successful poll must have lowered it.
//
// Every poll is traced from outside the watcher (when its request was made, when and how it ended)
// to know which polls failed and which overlapped. CHAOS_SEED=<n> repeats a run.

#include "Await.h"
#include "FakeKeychain.h"
#include "FakePlatform.h"
#include "FakePrinting.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"
#include "chaos_service.h"

#include "boards/OrdersBoard.h"
#include "config/Config.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Watcher.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 limitMs = 6000; // the poll request's limit
// Polls ending this close to the limit could have gone either way.
constexpr qint64 fuzzMs = 200;

// One poll request as seen from outside the watcher.
struct Poll {
    qint64 start = -1;
    qint64 end = -1;       // -1 while unfinished
    bool answered = false; // status 200 without a network error
    // When the watcher took it in and how. A poll past its limit is aborted by the watcher, which ends
    // the reply there and then: its end is when the watcher gave it up, even when a loaded machine
    // fired the limit late, and an answer that came before that was taken as an answer.
    qint64 seen() const { return end >= 0 ? end : start + limitMs; }
    bool ok() const { return answered && end >= 0; }
    bool uncertain() const { return end >= 0 && std::abs(end - start - limitMs) < fuzzMs; }
};

// Watches the client's poll connections (a new network manager after every failed poll): a reply is
// made as a manager's child (its start) and reported by the manager when it finished (its end). Only
// replies of the watch endpoint count.
class PollTracer : public QObject {
public:
    PollTracer(RadaApi &api, const QElapsedTimer &clock) : _clock(clock) {
        connect(&api, &RadaApi::pollNetworkMade, this, [this](QNetworkAccessManager *network) { follow(*network); });
        follow(RadaApiProbe::pollNetwork());
    }

    void follow(QNetworkAccessManager &network) {
        network.installEventFilter(this);
        connect(&network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            const auto it = _started.find(reply);
            if (it == _started.end())
                return;
            Poll &p = polls[*it];
            _started.erase(it);
            p.end = _clock.elapsed();
            p.answered = reply->error() == QNetworkReply::NoError &&
                         reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        });
    }

    QList<Poll> polls; // in the order they were made
    bool anyOut() const { return !_started.isEmpty(); }

    // Polls made while an earlier one was still awaited (up to its limit).
    int overlaps(qint64 from, qint64 to) const {
        int n = 0;
        qint64 awaitedUntil = -1;
        for (const Poll &b : polls) {
            if (b.start >= from && b.start < to && b.start < awaitedUntil)
                ++n;
            awaitedUntil = std::max(awaitedUntil, b.seen());
        }
        return n;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being made: look at it once it is whole, with the time it was made.
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            const qint64 at = _clock.elapsed();
            QMetaObject::invokeMethod(
                this,
                [this, child, at] {
                    auto *reply = qobject_cast<QNetworkReply *>(child.data());
                    if (!reply || !reply->url().path().endsWith(u"/orders/watch"_s))
                        return;
                    _started.insert(reply, polls.size());
                    polls << Poll{at};
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &_clock;
    QHash<QObject *, qsizetype> _started;
};

// The orders that the notifications from..to announced, new or waiting; -1 when one of them is
// something else.
int sumOfNotified(const QList<FakeNotifications::Shown> &shown, qsizetype from, qsizetype to,
                  const QString &kind = u"새 주문"_s) {
    const QRegularExpression title(u"^%1 (\\d+)건$"_s.arg(kind));
    int sum = 0;
    for (qsizetype i = from; i < to; ++i) {
        const auto m = title.match(shown[i].title);
        if (!m.hasMatch())
            return -1;
        sum += m.captured(1).toInt();
    }
    return sum;
}

} // namespace

class ChaosWatcher : public QObject {
    Q_OBJECT

    DemoServiceProcess service;
    FakePlatform fakes;
    QElapsedTimer clock;
    QRandomGenerator rng;
    Watcher *watcher = nullptr;
    QList<QPair<qint64, bool>> cantWatchLog; // (when, value)
    QList<qint64> placedIds;
    bool placing = false;
    QString faultsLog;

    double uniform(double lo, double hi) { return lo + (hi - lo) * rng.generateDouble(); }

    // One fault setting of the service (built outside any co_await: GCC 12 cannot keep a braced
    // list alive across one).
    static QJsonObject fault(const QString &name, const QJsonValue &value) {
        QJsonObject o;
        o.insert(name, value);
        return o;
    }

    // Orders at random moments while `placing`: mostly one, sometimes a few at once or several in a
    // row within one poll period.
    QCoro::Task<> placeOrders() {
        while (placing) {
            const double gap = std::clamp(-std::log(1.0 - rng.generateDouble()) * 3.0, 0.2, 12.0);
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(gap * 1000)));
            if (!placing)
                break;
            const double kind = rng.generateDouble();
            const int count = kind < 0.55 ? 1 : kind < 0.8 ? 2 : int(uniform(3, 6));
            placedIds << co_await service.placeOrders(count);
        }
    }

    // One fault episode, then calm. A stall ends by itself when its period is over.
    QCoro::Task<> episode(QJsonObject faults, double seconds) {
        faultsLog += u"%1s %2 for %3s; "_s.arg(clock.elapsed() / 1000)
                         .arg(QString::fromUtf8(QJsonDocument(faults).toJson(QJsonDocument::Compact)))
                         .arg(seconds, 0, 'f', 1);
        co_await service.setFaults(faults);
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(seconds * 1000)));
        co_await service.setFaults(QJsonObject());
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(uniform(4, 10) * 1000)));
    }

    // Faults after which no poll overlaps another.
    QCoro::Task<> gentleFaults(qint64 until) {
        co_await episode(fault(u"drop"_s, 1.0), uniform(11, 16)); // at least one outage
        while (clock.elapsed() < until) {
            switch (rng.bounded(4)) {
            case 0:
                co_await episode(fault(u"drop"_s, 1.0), uniform(3, 18));
                break;
            case 1:
                co_await episode(fault(u"fail_500"_s, 1.0), uniform(3, 18));
                break;
            case 2:
                co_await episode(fault(u"drop"_s, 0.5), uniform(8, 16));
                break;
            default:
                co_await episode(fault(u"latency_ms"_s, int(uniform(300, 3000))), uniform(6, 12));
            }
        }
    }

    // Faults that make polls overlap: stalls, answers just inside the limit, and requests never
    // answered.
    QCoro::Task<> overlappingFaults(qint64 until) {
        auto stall = [this](double lo, double hi) {
            const int ms = int(uniform(lo, hi));
            return episode(fault(u"silent_for_ms"_s, ms), ms / 1000.0);
        };
        // At least one outage (a stall of over 16 s holds two polls past their limit), and overlaps when
        // it ends.
        co_await stall(16500, 19000);
        // Eight polls or more never answered: more than the six connections a client keeps to a host.
        co_await episode(fault(u"hang"_s, 1.0), uniform(40, 44));
        while (clock.elapsed() < until) {
            switch (rng.bounded(4)) {
            case 0:
                co_await stall(3000, 19000);
                break;
            case 1:
                co_await episode(fault(u"latency_ms"_s, int(uniform(5100, 5500))), uniform(8, 14));
                break;
            case 2:
                co_await episode(fault(u"hang"_s, rng.bounded(2) ? 1.0 : 0.5), uniform(8, 20));
                break;
            default:
                co_await episode(fault(u"drop"_s, 1.0), uniform(3, 14));
            }
        }
    }

    // No faults and no new orders until the watcher knows the last order placed, no poll is out and
    // every order placed has come out of the printer.
    QCoro::Task<> settle(PollTracer &tracer) {
        placing = false;
        co_await service.setFaults(QJsonObject());
        const qint64 deadline = clock.elapsed() + 40000;
        while (clock.elapsed() < deadline) {
            co_await QCoro::sleepFor(500ms);
            const bool caughtUp = placedIds.isEmpty() || probe(*watcher).latestId() >= placedIds.last();
            const QList<qint64> slips = printedIds();
            const bool printed = QSet<qint64>(placedIds.begin(), placedIds.end())
                                     .subtract(QSet<qint64>(slips.begin(), slips.end()))
                                     .isEmpty();
            if (caughtUp && printed && !tracer.anyOut() && !watcher->cantWatch())
                co_return;
        }
    }

    std::shared_ptr<FakePrinting> printing;
    QList<qint64> printedIds() const { return printing ? printing->ids() : QList<qint64>(); }

    // Where a phase's notifications and orders begin in the lists.
    struct Mark {
        qsizetype shown = 0;
        qsizetype placed = 0;
        qint64 at = 0;
    };
    Mark mark() const { return {fakes.notifications->shown.size(), placedIds.size(), clock.elapsed()}; }

    // The watcher starts while every request is dropped; orders come meanwhile.
    QCoro::Task<> startDuringAnOutage() {
        co_await service.setFaults(fault(u"drop"_s, 1.0));
        faultsLog += u"0s start during an outage of 12s; "_s;
        co_await watcher->start(); // its first poll fails
        for (int k = 0; k < 3; ++k) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(uniform(1500, 3500))));
            placedIds << co_await service.placeOrders(k == 1 ? 2 : 1);
        }
        while (clock.elapsed() < 12000)
            co_await QCoro::sleepFor(200ms);
        co_await service.setFaults(QJsonObject());
        const qint64 deadline = clock.elapsed() + 20000;
        while (clock.elapsed() < deadline && fakes.notifications->shown.isEmpty())
            co_await QCoro::sleepFor(200ms);
        co_await QCoro::sleepFor(3000ms); // nothing more comes
    }

    // The service ends the session while orders keep coming; the owner signs in again after the
    // notice, as the sign-in screen does, which starts the watcher again.
    QCoro::Task<> revokedSession(qsizetype &notices) {
        co_await service.admin("POST", u"/admin/sessions/revoke"_s);
        faultsLog += u"%1s the session revoked; "_s.arg(clock.elapsed() / 1000);
        placedIds << co_await service.placeOrders(1);
        const qint64 deadline = clock.elapsed() + 20000;
        while (clock.elapsed() < deadline && RadaApi::i().signedIn())
            co_await QCoro::sleepFor(200ms);
        co_await QCoro::sleepFor(1000ms);
        placedIds << co_await service.placeOrders(2);
        notices = fakes.notifications->shown.size();
        co_await RadaApi::i().login(u"demo"_s, u"demo1234"_s); // which starts the watcher again
        const qint64 until = clock.elapsed() + 8000;
        while (clock.elapsed() < until)
            co_await QCoro::sleepFor(200ms);
    }

    // The owner signs out (the watcher stopped first, as the settings screen does) while orders keep
    // coming, and signs in again a few seconds later; the keychain takes its time to store the new
    // session. Orders placed while signed out wait, and are announced as such.
    QCoro::Task<> ownerSignsOutAndIn(qsizetype &signedOutAt) {
        placing = true;
        auto orders = placeOrders();
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(uniform(4000, 9000))));
        faultsLog += u"%1s the owner signs out; "_s.arg(clock.elapsed() / 1000);
        co_await watcher->stop();
        co_await RadaApi::i().logout();
        signedOutAt = fakes.notifications->shown.size();
        placedIds << co_await service.placeOrders(2);
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(uniform(3000, 7000))));
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->writes.delayMs = 1500;
        TokenVault::setKeychain(keychain);
        co_await RadaApi::i().login(u"demo"_s, u"demo1234"_s); // which starts the watcher again
        TokenVault::setKeychain(nullptr);
        co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(uniform(6000, 12000))));
        placing = false;
        co_await std::move(orders);
    }

    QCoro::Task<> run(PollTracer &tracer, QList<Mark> &marks, qsizetype &notices) {
        co_await service.admin("DELETE", u"/admin/orders"_s); // a mart without any order
        co_await startDuringAnOutage();
        marks << mark();

        placing = true;
        auto orders = placeOrders();
        co_await gentleFaults(clock.elapsed() + 95000);
        co_await settle(tracer);
        co_await std::move(orders);
        marks << mark();

        placing = true;
        auto moreOrders = placeOrders();
        co_await overlappingFaults(clock.elapsed() + 110000);
        co_await settle(tracer);
        co_await std::move(moreOrders);
        marks << mark();

        co_await revokedSession(notices);
        co_await settle(tracer);
        marks << mark();

        co_await ownerSignsOutAndIn(signedOutAt);
        co_await settle(tracer);
        marks << mark();
    }

    qsizetype signedOutAt = 0; // where the owner's sign-out stands among the notifications

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr);
    }

    void chaos() {
        const quint32 seed = qEnvironmentVariableIsSet("CHAOS_SEED") ? qEnvironmentVariableIntValue("CHAOS_SEED")
                                                                     : QRandomGenerator::global()->generate();
        rng.seed(seed);
        qInfo("CHAOS_SEED=%u", seed);

        const QString failed = service.start({u"--order-every"_s, u"0"_s});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        config::setApiBaseUrlForTesting(service.baseUrl());
        fakes = FakePlatform::install();
        await::run(RadaApi::i().login(u"demo"_s, u"demo1234"_s));
        QVERIFY(RadaApi::i().signedIn());

        clock.start();
        PollTracer tracer(RadaApi::i(), clock);
        watcher = &Watcher::i(); // the program's own watcher, real periods
        connect(watcher, &Watcher::cantWatchChanged, this,
                [this](bool v) { cantWatchLog << qMakePair(clock.elapsed(), v); });

        // Slips by themselves, wired as the program wires them: the watcher's announcements and the
        // list reads reach the print queue; the orders list's board reads the list on every arrival
        // and again after an answered poll when a read failed.
        printing = std::make_shared<FakePrinting>();
        printing->answer = QString();
        PrintQueue queue;
        queue.setPrinting(printing);
        queue.setSettings({u"영수증 프린터"_s, Paper::roll80, true});
        connect(watcher, &Watcher::announced, &queue, &PrintQueue::announced);
        connect(&RadaApi::i(), &RadaApi::ordersListed, &queue, &PrintQueue::listed);
        OrdersBoard board(false, nullptr);

        QList<Mark> marks{Mark{}};
        qsizetype notices = 0; // where the revoked session's notice stands
        await::run(run(tracer, marks, notices), 600000);
        const qint64 end = clock.elapsed();

        // Nothing crashed and the watcher still watches.
        QVERIFY(service.running());
        QVERIFY(probe(*watcher).pollTimer()->isActive());
        QVERIFY(!watcher->cantWatch());
        QVERIFY(RadaApi::i().signedIn());

        // Every order placed was announced exactly once, in the phase that placed it: the orders
        // of the start during the outage and of the revoked session's time as waiting ones.
        const auto &shown = fakes.notifications->shown;
        const auto placedIn = [&](int phase) { return int(marks[phase + 1].placed - marks[phase].placed); };
        const int waitingAtStart = sumOfNotified(shown, marks[0].shown, marks[1].shown, u"접수하지 않은 주문"_s);
        const int notifiedOne = sumOfNotified(shown, marks[1].shown, marks[2].shown);
        const int notifiedTwo = sumOfNotified(shown, marks[2].shown, marks[3].shown);
        // The last phase: its new orders, the notice to sign in again, then the waiting ones.
        const int beforeNotice = sumOfNotified(shown, marks[3].shown, notices - 1);
        const bool notice = notices > marks[3].shown && shown[notices - 1].title == u"다시 로그인해 주세요"_s;
        const int waitingAfter = sumOfNotified(shown, notices, marks[4].shown, u"접수하지 않은 주문"_s);
        const int overlapsOne = tracer.overlaps(marks[1].at, marks[2].at);
        const int overlapsTwo = tracer.overlaps(marks[2].at, marks[3].at);
        QCOMPARE(probe(*watcher).latestId(), placedIds.last());
        QCOMPARE(placedIds.first(), qint64(1));
        int newAnnounced = 0;
        for (const auto &n : shown)
            newAnnounced += n.title.startsWith(u"새 주문 "_s);
        QCOMPARE(watcher->arrivals(), newAnnounced);

        // The outages, from the traced polls in the order the watcher took them in.
        QList<Poll> seen = tracer.polls;
        std::stable_sort(seen.begin(), seen.end(), [](const Poll &a, const Poll &b) { return a.seen() < b.seen(); });
        auto cantWatchAt = [this](qint64 t) {
            bool v = false;
            for (const auto &[when, value] : cantWatchLog)
                if (when <= t)
                    v = value;
            return v;
        };
        int failedPolls = 0, outages = 0, checkedOutages = 0, uncertainRuns = 0;
        QStringList wrong;
        qsizetype i = 0;
        while (i < seen.size()) {
            if (seen[i].ok()) {
                ++i;
                continue;
            }
            // A run of failed polls, ended by the next good one (or by the end of the run).
            qsizetype j = i;
            bool uncertain = i > 0 && seen[i - 1].uncertain();
            while (j < seen.size() && !seen[j].ok()) {
                uncertain = uncertain || seen[j].uncertain();
                ++j;
            }
            const qsizetype fails = j - i;
            failedPolls += int(fails);
            if (j < seen.size())
                uncertain = uncertain || seen[j].uncertain();
            if (fails >= 2)
                ++outages;
            if (uncertain) {
                ++uncertainRuns;
                i = j;
                continue;
            }
            const qint64 next = j < seen.size() ? seen[j].seen() : end;
            // A good poll taken in right after the second failure leaves too little time to look.
            if (fails >= 2 && next - seen[i + 1].seen() < 100) {
                ++uncertainRuns;
                i = j;
                continue;
            }
            if (fails >= 2) {
                ++checkedOutages;
                const qint64 raised = seen[i + 1].seen();
                if (!cantWatchAt(std::min(raised + 50, (raised + next) / 2)))
                    wrong << u"no cantWatch after failed polls at %1 ms and %2 ms"_s.arg(seen[i].seen()).arg(raised);
                if (j < seen.size() && cantWatchAt(next + 50))
                    wrong << u"cantWatch still up after the good poll at %1 ms"_s.arg(next);
            } else if (cantWatchAt(std::min(seen[i].seen() + 50, (seen[i].seen() + next) / 2))) {
                wrong << u"cantWatch up after one failed poll at %1 ms"_s.arg(seen[i].seen());
            }
            i = j;
        }
        const int rises =
            int(std::count_if(cantWatchLog.begin(), cantWatchLog.end(), [](const auto &e) { return e.second; }));

        qInfo("chaos run: %.0f s, %lld polls (%d failed), %d outages of two polls or more (%d checked, %d rises of "
              "cantWatch), %d overlapping polls (phase one %d)",
              end / 1000.0, qlonglong(tracer.polls.size()), failedPolls, outages, checkedOutages, rises,
              overlapsOne + overlapsTwo, overlapsOne);
        qInfo("orders placed %lld (start %d, phase one %d, phase two %d, revoked %d), notifications %lld, announced "
              "%d waiting + %d + %d + %d + %d waiting",
              qlonglong(placedIds.size()), placedIn(0), placedIn(1), placedIn(2), placedIn(3), qlonglong(shown.size()),
              waitingAtStart, notifiedOne, notifiedTwo, beforeNotice, waitingAfter);
        qInfo("faults: %s", qPrintable(faultsLog));
        QStringList trace;
        for (const Poll &p : seen)
            trace << u"%1%2"_s.arg(p.seen()).arg(p.ok()                                   ? u"+"_s
                                                 : p.end < 0 || p.end - p.start > limitMs ? u"t"_s
                                                                                          : u"x"_s);
        qInfo("polls as taken in (+ good, x failed, t timed out): %s", qPrintable(trace.join(u' ')));
        QStringList flips;
        for (const auto &[when, value] : cantWatchLog)
            flips << u"%1%2"_s.arg(when).arg(value ? u"↑"_s : u"↓"_s);
        qInfo("cantWatch: %s", qPrintable(flips.join(u' ')));

        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
        if (uncertainRuns == 0)
            QCOMPARE(rises, outages);
        QVERIFY2(outages >= 2, "the run brought too few outages to show anything");
        QVERIFY2(overlapsOne == 0, "a poll overlapped another in the phase without overlapping faults");
        QVERIFY2(overlapsTwo > 0, "the phase with overlapping faults brought no overlapping polls");
        QCOMPARE(waitingAtStart, placedIn(0));
        QCOMPARE(notifiedOne, placedIn(1));
        QCOMPARE(notifiedTwo, placedIn(2));
        QVERIFY2(notice, "no notice to sign in again after the session was revoked");
        QCOMPARE(beforeNotice + waitingAfter, placedIn(3));

        // The owner's sign-out and sign-in: the orders seen before it as new, those placed while
        // signed out (or not yet seen) as waiting after it; each once.
        const int newBeforeSignOut = sumOfNotified(shown, marks[4].shown, signedOutAt);
        const int afterSignIn = int(marks[5].shown - signedOutAt);
        int waitingAfterSignIn = 0, newAfterSignIn = 0;
        for (qsizetype k = signedOutAt; k < marks[5].shown; ++k) {
            const int w = sumOfNotified(shown, k, k + 1, u"접수하지 않은 주문"_s);
            if (w >= 0)
                waitingAfterSignIn += w;
            else
                newAfterSignIn += sumOfNotified(shown, k, k + 1);
        }
        qInfo("the owner's sign-out: %d new before it, %d notifications after it (%d waiting, %d new), %d placed",
              newBeforeSignOut, afterSignIn, waitingAfterSignIn, newAfterSignIn, placedIn(4));
        QVERIFY(waitingAfterSignIn >= 2);
        QCOMPARE(newBeforeSignOut + waitingAfterSignIn + newAfterSignIn, placedIn(4));

        // Every order placed came out of the printer exactly once.
        QList<qint64> printedSorted = printedIds();
        std::sort(printedSorted.begin(), printedSorted.end());
        QList<qint64> placedSorted = placedIds;
        std::sort(placedSorted.begin(), placedSorted.end());
        QCOMPARE(printedSorted, placedSorted);
    }
};

QTEST_MAIN(ChaosWatcher)
#include "tst_chaos_watcher.moc"
