// The preferences store: typed values survive a round trip through the INI file, keys can be
// listed and removed, wrongly typed values and failed writes throw, and the file, which may hold
// the session token, is readable by its owner only. Writes happen on a thread of their own: a
// stalled write never holds up the caller, changes made meanwhile follow it, the store waits for
// the last write when it goes away, and a program killed in the middle of writing leaves a whole
// file behind.

#include "SingleInstance.h"
#include "platform/QtPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using platform::ServiceFailure;

namespace {
constexpr QFile::Permissions groupOrOther =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
}

class PreferencesTest : public QObject {
    Q_OBJECT

    QString _path;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("pindumart"));
        QCoreApplication::setApplicationName(QStringLiteral("tolvane-test"));
        _path = QtPreferences::defaultPath();
        QVERIFY(_path.endsWith(QLatin1String("/tolvane.ini")));
        QVERIFY(_path.contains(QLatin1String(".qttest"))); // never the owner's own file
    }

    void init() {
        QFile::remove(_path);
        QDir(_path).removeRecursively();
    }

    void typedRoundTrip_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        const QString json =
            QStringLiteral("{\"orders\":[{\"id\":7,\"memo\":\"문 앞에, \\\"조용히\\\"\\n두세요\"}],\"a\":\"@x;b=c\"}");
        QTest::newRow("text") << "text" << QVariant(QStringLiteral("abc.def-123"));
        QTest::newRow("korean text") << "text" << QVariant(QStringLiteral("핀두마트 역삼점"));
        QTest::newRow("cached answer") << "text" << QVariant(json);
        QTest::newRow("text with @ first") << "text" << QVariant(QStringLiteral("@Variant(x)"));
        QTest::newRow("empty text") << "text" << QVariant(QString());
        QTest::newRow("flag on") << "flag" << QVariant(true);
        QTest::newRow("flag off") << "flag" << QVariant(false);
        QTest::newRow("integer") << "integer" << QVariant(qint64(5));
        QTest::newRow("large integer") << "integer" << QVariant(qint64(9007199254740993));
        QTest::newRow("negative integer") << "integer" << QVariant(qint64(-42));
        QTest::newRow("real") << "real" << QVariant(0.45);
        QTest::newRow("real one") << "real" << QVariant(1.0);
        QTest::newRow("real tiny") << "real" << QVariant(1e-9);
    }

    void typedRoundTrip() {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        const QString key = QStringLiteral("watch.value");
        const auto write = [&](QtPreferences &p) {
            if (kind == u"text")
                p.setText(key, value.toString());
            else if (kind == u"flag")
                p.setFlag(key, value.toBool());
            else if (kind == u"integer")
                p.setInteger(key, value.toLongLong());
            else
                p.setReal(key, value.toDouble());
        };
        const auto check = [&](QtPreferences &p) {
            if (kind == u"text")
                QCOMPARE(p.text(key), std::optional<QString>(value.toString()));
            else if (kind == u"flag")
                QCOMPARE(p.flag(key), std::optional<bool>(value.toBool()));
            else if (kind == u"integer")
                QCOMPARE(p.integer(key), std::optional<qint64>(value.toLongLong()));
            else
                QCOMPARE(p.real(key), std::optional<double>(value.toDouble()));
        };
        {
            QtPreferences store;
            write(store);
            check(store);
        }
        QtPreferences again; // read from the file
        check(again);
        QCOMPARE(again.keys(), QStringList{key});
    }

    void absentKeysReadAsNothing() {
        QtPreferences store;
        QCOMPARE(store.text(QStringLiteral("rada.token")), std::nullopt);
        QCOMPARE(store.flag(QStringLiteral("watch.sound")), std::nullopt);
        QCOMPARE(store.integer(QStringLiteral("watch.repeat")), std::nullopt);
        QCOMPARE(store.real(QStringLiteral("watch.volume")), std::nullopt);
        QVERIFY(store.keys().isEmpty());
    }

    void valuesReadByTheirTextForm() {
        QtPreferences store;
        store.setInteger(QStringLiteral("n"), 3);
        store.setFlag(QStringLiteral("f"), true);
        store.setText(QStringLiteral("t"), QStringLiteral("abc"));
        store.setText(QStringLiteral("half"), QStringLiteral("1.5"));
        store.waitForWritten();
        QtPreferences again;
        QCOMPARE(again.real(QStringLiteral("n")), std::optional<double>(3.0));
        QCOMPARE(again.text(QStringLiteral("f")), std::optional<QString>(QStringLiteral("true")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, again.flag(QStringLiteral("t")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, again.integer(QStringLiteral("t")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, again.real(QStringLiteral("t")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, again.integer(QStringLiteral("half")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, again.flag(QStringLiteral("n")));
    }

    void removeAndKeys() {
        QtPreferences store;
        store.setText(QStringLiteral("rada.token"), QStringLiteral("secret"));
        store.setText(QStringLiteral("rada.mart_name"), QStringLiteral("역삼점"));
        store.setText(QStringLiteral("rada.cache.orders"), QStringLiteral("{}"));
        store.setFlag(QStringLiteral("watch.sound"), false);
        QStringList keys = store.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"rada.cache.orders", "rada.mart_name", "rada.token", "watch.sound"}));

        store.remove(QStringLiteral("rada.token"));
        store.remove(QStringLiteral("rada.cache")); // no such key: a prefix removes nothing
        store.remove(QStringLiteral("nothing"));
        QCOMPARE(store.text(QStringLiteral("rada.token")), std::nullopt);
        store.waitForWritten();
        QtPreferences again;
        keys = again.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"rada.cache.orders", "rada.mart_name", "watch.sound"}));
        QCOMPARE(again.flag(QStringLiteral("watch.sound")), std::optional<bool>(false));
        QFile file(_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret")); // gone from the file, not only from memory
    }

    void fileIsOwnerOnly() {
        // A file left readable by everyone is tightened at the next write.
        QDir().mkpath(QFileInfo(_path).absolutePath());
        {
            QFile file(_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nold=1\n");
        }
        QVERIFY(
            QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QtPreferences store;
        store.setText(QStringLiteral("rada.token"), QStringLiteral("secret"));
        store.waitForWritten();
        const QFile::Permissions p = QFile::permissions(_path);
        QVERIFY(p & QFile::ReadOwner);
        QVERIFY(p & QFile::WriteOwner);
        QCOMPARE(p & groupOrOther, QFile::Permissions());
        QCOMPARE(store.integer(QStringLiteral("old")), std::optional<qint64>(1));
    }

    void failedWriteThrows() {
        // The file's place is taken by a folder: nothing can be written there.
        QVERIFY(QDir().mkpath(_path));
        QtPreferences store;
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, store.setText(QStringLiteral("rada.token"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, store.setReal(QStringLiteral("watch.volume"), qQNaN()));
    }

    // A write that takes its time (a large cached list, a slow disk) does not hold up the caller:
    // the value is there at once, later changes wait for the write under way and follow it in one
    // more write, and going away waits for the last one.
    void writesDoNotHoldTheCaller() {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> writes = 0;
        auto slowWriter = [&, released](const QString &path, const QMap<QString, QVariant> &values) {
            ++writes;
            released.wait();
            return QtPreferences::writeIni(path, values);
        };
        const QString page(60000, QChar(u'주')); // a large cached list
        {
            QtPreferences store(_path, slowWriter);
            store.setText(QStringLiteral("rada.cache.orders"), page); // returns while the write is held
            QCOMPARE(store.text(QStringLiteral("rada.cache.orders")), std::optional<QString>(page));
            store.setFlag(QStringLiteral("watch.sound"), false);
            store.setInteger(QStringLiteral("watch.repeat"), 3);
            QTRY_COMPARE(writes.load(), 1); // the later changes wait for the first write
            QVERIFY(!QFile::exists(_path) || QFileInfo(_path).size() < 1000);
            std::thread([&release] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                release.set_value();
            }).detach();
        } // waits for both writes
        QCOMPARE(writes.load(), 2);
        QtPreferences again;
        QCOMPARE(again.text(QStringLiteral("rada.cache.orders")), std::optional<QString>(page));
        QCOMPARE(again.flag(QStringLiteral("watch.sound")), std::optional<bool>(false));
        QCOMPARE(again.integer(QStringLiteral("watch.repeat")), std::optional<qint64>(3));
    }

    // The first program listens only once its window is drawn. A later start meanwhile finds the
    // lock taken and nobody answering: it asks again until the first program listens, and then ends
    // with the first one raised (never a second program, never one that gave up too early).
    void aStartBeforeTheFirstListensIsAnsweredLater() {
        QTemporaryDir run;
        SingleInstance first(run.path());
        QVERIFY(first.claim());
        int raised = 0;
        connect(&first, &SingleInstance::anotherStart, this, [&raised] { ++raised; });
        std::atomic<int> secondClaimed = -1;
        std::thread later([&secondClaimed, folder = run.path()] {
            SingleInstance second(folder);
            secondClaimed = second.claim() ? 1 : 0;
        });
        QTest::qWait(400);
        QCOMPARE(secondClaimed.load(), -1); // still asking
        first.listen();
        first.listen(); // once is enough; again changes nothing
        QTRY_COMPARE_WITH_TIMEOUT(secondClaimed.load(), 0, 5000);
        later.join();
        QCOMPARE(raised, 1);
    }

    // The program's ending: its last change (a sign-out) is still being written when the window
    // closed. The one-program lock goes only after the write reached the file, so a start in that
    // moment waits instead of reading the old file (and writing it back whole later).
    void theLockGoesAfterTheLastWrite() {
        QTemporaryDir run;
        SingleInstance first(run.path());
        QVERIFY(first.claim());
        std::promise<void> go;
        std::shared_future<void> going = go.get_future().share();
        std::atomic<int> lockFreeAtWrite = -1;
        const QString lockPath = run.path() + QStringLiteral("/tolvane.lock");
        // The lock is the system's lock on the file: another open of it cannot take it while held.
        auto lockIsFree = [lockPath] {
            const int probe = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
            const bool free = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) == 0;
            if (probe >= 0)
                ::close(probe);
            return free;
        };
        QVERIFY(!lockIsFree());
        auto slowWriter = [&, going](const QString &path, const QMap<QString, QVariant> &values) {
            going.wait();
            lockFreeAtWrite = lockIsFree() ? 1 : 0;
            return QtPreferences::writeIni(path, values);
        };
        platform::Registry::add(platform::names::preferences, std::make_shared<QtPreferences>(_path, slowWriter));
        platform::preferences().setText(QStringLiteral("rada.token_place"), QStringLiteral("none"));
        std::thread([&go] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            go.set_value();
        }).detach();
        first.releaseAfter([] { platform::Registry::clear(); });
        QCOMPARE(lockFreeAtWrite.load(), 0);
        QVERIFY(lockIsFree());
        SingleInstance second(run.path());
        QVERIFY(second.claim());
        QtPreferences again(_path);
        QCOMPARE(again.text(QStringLiteral("rada.token_place")), std::optional<QString>(QStringLiteral("none")));
        second.release();
    }

    // Killed at any moment while it writes large values, the program leaves the file whole: one of
    // the values it wrote, never a part of one.
    void killedDuringAWriteLeavesAWholeFile() {
        QtPreferences(_path).setText(QStringLiteral("n"), QStringLiteral("0"));
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-forever"), _path});
            QVERIFY(writer.waitForStarted());
            QTest::qWait(150 + 70 * round);
            writer.kill();
            QVERIFY(writer.waitForFinished());
            QtPreferences after(_path);
            const QString n = after.text(QStringLiteral("n")).value_or(QString());
            const QString bulk = after.text(QStringLiteral("bulk")).value_or(QString());
            QVERIFY2(!n.isEmpty(), "the file lost its values");
            const bool whole = bulk.isEmpty() || (bulk.size() == 200000 && bulk.count(bulk.front()) == bulk.size());
            QVERIFY2(
                whole,
                qPrintable(QStringLiteral("round %1: a value cut short (%2 characters)").arg(round).arg(bulk.size())));
        }
    }
};

// Run as `PreferencesTest --write-forever <path>`: writes large values until killed.
int main(int argc, char *argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--write-forever") {
        QCoreApplication app(argc, argv);
        QtPreferences store(QString::fromLocal8Bit(argv[2]));
        for (int n = 1;; ++n) {
            store.setText(QStringLiteral("bulk"), QString(200000, QChar(u'가' + n % 100)));
            store.setText(QStringLiteral("n"), QString::number(n));
            store.waitForWritten();
        }
    }
    QCoreApplication app(argc, argv);
    PreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_preferences.moc"
