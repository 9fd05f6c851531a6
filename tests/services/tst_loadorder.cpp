// The loads of a board (services/LoadOrder.h), with requests that answer after a delay of the
// test's choosing: what becomes of one load and of two that overlap (an answer older than a success
// shown is dropped, a failure makes nothing stale), the stored copy that stands in on network trouble
// only (when the board offers one; a store that cannot be read counts as none), a board gone before
// the answer, and a success whose showing the board marks itself.

#include "Await.h"

#include "services/Failure.h"
#include "services/LoadOrder.h"

#include <QCoroTimer>
#include <QTest>

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;
using List = QList<int>;
using End = Loaded<List>::End;

namespace {

const QDateTime storedAt(QDate(2025, 3, 1), QTime(8, 0));

// How a request ends: with a list, with network trouble, or refused.
enum class Outcome { list, network, refused };

// Answers `list` (or fails as `outcome` says) after `ms`.
QCoro::Task<List> request(int ms, Outcome outcome, List list) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (outcome == Outcome::network)
        throw NoNetwork(NoNetwork::offline);
    if (outcome == Outcome::refused)
        throw Refused(u"서버 점검 중"_s);
    co_return list;
}

// A board as the screens have one: its loads in a member.
class Board : public QObject {
public:
    LoadOrder loads;
};

// What the board's stored copy does when asked: none offered, a copy, or a store that fails.
enum class Copy { none, offered, throws };

StoredCopy<List> copyThat(Copy copy, int *asked) {
    return [copy, asked]() -> std::optional<QPair<QDateTime, List>> {
        ++*asked;
        if (copy == Copy::throws)
            throw std::runtime_error("the store cannot be read");
        if (copy == Copy::none)
            return std::nullopt;
        return QPair<QDateTime, List>(storedAt, List{7, 8});
    };
}

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Copy)
Q_DECLARE_METATYPE(End)

class TestLoadOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One load on its own.
    void oneLoad_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("copyAsked");
        QTest::newRow("answered") << Outcome::list << Copy::offered << End::answered << 0;
        QTest::newRow("network trouble, no copy offered") << Outcome::network << Copy::none << End::failed << 1;
        QTest::newRow("network trouble, the copy stands in") << Outcome::network << Copy::offered << End::stored << 1;
        QTest::newRow("network trouble, the store fails") << Outcome::network << Copy::throws << End::failed << 1;
        QTest::newRow("refused: no copy for that") << Outcome::refused << Copy::offered << End::failed << 0;
    }
    void oneLoad() {
        QFETCH(Outcome, outcome);
        QFETCH(Copy, copy);
        QFETCH(End, end);
        QFETCH(int, copyAsked);
        Board board;
        int asked = 0;
        const StoredCopy<List> stored = copyThat(copy, &asked);
        const Loaded<List> loaded = await::run(board.loads.take(&board, request(10, outcome, {1, 2}), stored));
        QCOMPARE(loaded.end, end);
        QCOMPARE(asked, copyAsked);
        QCOMPARE(loaded.number, quint64(1));
        QCOMPARE(loaded.value.has_value(), end == End::answered || end == End::stored);
        if (end == End::answered)
            QCOMPARE(*loaded.value, (List{1, 2}));
        if (end == End::stored) {
            QCOMPARE(*loaded.value, (List{7, 8}));
            QCOMPARE(loaded.storedAt, storedAt);
        }
        QCOMPARE(bool(loaded.failure), end == End::failed || end == End::stored);
        if (loaded.failure)
            QCOMPARE(failureKind(loaded.failure),
                     outcome == Outcome::network ? FailureKind::network : FailureKind::refused);
        // A success is shown: a load started before it is stale from now on.
        QCOMPARE(board.loads.stale(0), end == End::answered);
    }

    // Two loads, the older answering last.
    void overlapping_data() {
        QTest::addColumn<Outcome>("older");
        QTest::addColumn<Outcome>("newer");
        QTest::addColumn<End>("olderEnd");
        QTest::addColumn<End>("newerEnd");
        QTest::newRow("a newer list shown: the older list is dropped")
            << Outcome::list << Outcome::list << End::dropped << End::answered;
        QTest::newRow("a newer list shown: the older failure is dropped")
            << Outcome::refused << Outcome::list << End::dropped << End::answered;
        QTest::newRow("the newer failed: the older list is still taken")
            << Outcome::list << Outcome::refused << End::answered << End::failed;
        QTest::newRow("both failed") << Outcome::network << Outcome::refused << End::failed << End::failed;
    }
    void overlapping() {
        QFETCH(Outcome, older);
        QFETCH(Outcome, newer);
        QFETCH(End, olderEnd);
        QFETCH(End, newerEnd);
        Board board;
        auto first = board.loads.take(&board, request(150, older, {1}));
        const Loaded<List> second = await::run(board.loads.take(&board, request(10, newer, {2})));
        const Loaded<List> firstLoaded = await::run(std::move(first));
        QCOMPARE(second.number, quint64(2));
        QCOMPARE(firstLoaded.number, quint64(1));
        QCOMPARE(second.end, newerEnd);
        QCOMPARE(firstLoaded.end, olderEnd);
        QVERIFY(!firstLoaded.value || olderEnd == End::answered);
    }

    // A board gone before the answer: dropped, the copy never asked for.
    void boardGone() {
        auto board = std::make_unique<Board>();
        int asked = 0;
        const StoredCopy<List> stored = copyThat(Copy::offered, &asked);
        auto pending = board->loads.take(board.get(), request(50, Outcome::network, {1}), stored);
        board.reset();
        const Loaded<List> loaded = await::run(std::move(pending));
        QCOMPARE(loaded.end, End::dropped);
        QCOMPARE(asked, 0);
    }

    // A board that marks its success shown itself (after a further step): until it does, an older
    // answer is still taken.
    void shownByTheBoard() {
        Board board;
        auto first = board.loads.take(&board, request(150, Outcome::list, {1}));
        const Loaded<List> second =
            await::run(board.loads.take(&board, request(10, Outcome::list, {2}), LoadOrder::Shown::byBoard));
        QCOMPARE(second.end, End::answered);
        QVERIFY(!board.loads.stale(1));
        board.loads.shown(second.number);
        QVERIFY(board.loads.stale(1));
        QCOMPARE(await::run(std::move(first)).end, End::dropped);
    }
};

QTEST_GUILESS_MAIN(TestLoadOrder)
#include "tst_loadorder.moc"
