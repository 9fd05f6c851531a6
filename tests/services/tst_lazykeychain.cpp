// The keychain loaded on first use: the keychain library found in the folder given (this test links
// only the core library, so the load is real), and every call failing at once when no folder holds
// it (the token vault then keeps the token in the preferences store).

#include "services/LazyKeychain.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestLazyKeychain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheLibraryOnFirstUse() {
        LazyKeychain keychain({QStringLiteral(APP_KEYCHAIN_DIR)});
        QVERIFY(!keychain.loaded()); // nothing loaded by making it
        int answers = 0;
        // Only a read: the test must not change a keychain of the machine it runs on. Without a
        // keychain service on the test's session the system's keychain answers with a failure.
        keychain.read([&answers](Keychain::Result, const QString &) { ++answers; });
        QVERIFY(keychain.loaded());
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
        QTest::qWait(50);
        QCOMPARE(answers, 1); // one answer per call
    }

    void withoutTheLibraryEveryCallFails() {
        QTemporaryDir empty;
        LazyKeychain keychain({empty.path()});
        std::optional<Keychain::Result> read, written, removed;
        QString text = QStringLiteral("not answered");
        keychain.read([&](Keychain::Result r, const QString &t) {
            read = r;
            text = t;
        });
        keychain.write(QStringLiteral("token-1"), [&](Keychain::Result r) { written = r; });
        keychain.remove([&](Keychain::Result r) { removed = r; });
        QVERIFY(!keychain.loaded());
        QCOMPARE(read, Keychain::Result::failed);
        QVERIFY(text.isEmpty());
        QCOMPARE(written, Keychain::Result::failed);
        QCOMPARE(removed, Keychain::Result::failed);
    }
};

QTEST_MAIN(TestLazyKeychain)
#include "tst_lazykeychain.moc"
