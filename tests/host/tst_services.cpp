// The host registers its ten services in their order under their names; the small services answer
// as they should: version and build number, the URL opener's accepted addresses, the tray where
// the desktop has none, and the file picker's dialog with its one filter.

#include "FakePlatform.h"
#include "GeneratedPlugins.h"
#include "platform/QtFilePicker.h"
#include "platform/QtTray.h"
#include "platform/QtUrlOpener.h"
#include "platform/QtVersionInfo.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace platform;

// Checks the program's service registration against a real main window, then tries some of the
// services on their own. The registration tests fill the process-wide Registry and read it back
// through its list of names and the accessor functions, while the version, URL, tray and file
// picker tests build their object directly and leave the Registry alone. Dialogs are driven from
// inside: a queued timer acts on the modal dialog while the call that opened it is still waiting.
class ServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after every test function and every data row, after a failed one too, so
    // services registered by one test don't show up in the name list of the next.
    void cleanup() { Registry::clear(); }

    void registersTheTenInOrder() {
        QMainWindow window;
        Registry::clear();
        RegisterGeneratedPlugins(&window);
        // The whole list is compared, so a missing, extra or swapped service fails here.
        QCOMPARE(Registry::names(), (QStringList{names::audio, names::filePicker, names::speech, names::notifications,
                                                 names::versionInfo, names::screenInfo, names::preferences, names::tray,
                                                 names::urlOpener, names::windowManager}));
        // Each under its own name, reachable as its kind.
        audio();
        // The results are dropped on purpose: each call only has to return, since an exception
        // would fail the test.
        filePicker();
        speech();
        notifications();
        versionInfo();
        screenInfo();
        preferences();
        tray();
        urlOpener();
        windowManager().ensureInitialized();
        windowManager().setTitle(QStringLiteral("핀두마트 사장님"));
        QCOMPARE(window.windowTitle(), QStringLiteral("핀두마트 사장님")); // it serves this window
    }

    // The library's tests run on the fakes in the same order as the program runs on these.
    void fakesAreRegisteredLikeTheHost() {
        QMainWindow window;
        Registry::clear();
        RegisterGeneratedPlugins(&window);
        // Copied before the fakes go in, because install() changes the same Registry. It must
        // leave exactly these names, with none doubled or left over.
        const QStringList host = Registry::names();
        FakePlatform::install();
        QCOMPARE(Registry::names(), host);
    }

    void versionAndBuildNumber() {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        QtVersionInfo info;
        QCOMPARE(info.version(), QStringLiteral("1.2.3"));
        QCOMPARE(info.buildNumber(), QStringLiteral(TOLVANE_BUILD_NUMBER));
    }

    void urlOpenerAcceptsWebAndPhoneOnly_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("route link") << "https://map.kakao.com/link/to/%EB%B0%B0%EB%8B%AC%EC%A7%80,37.5,127.0" << true;
        QTest::newRow("download") << "http://127.0.0.1:8421/download/tolvane-1.2.0.dmg" << true;
        QTest::newRow("phone") << "tel:01012345678" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("desktop entry") << "file:///tmp/x.desktop" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("other program") << "steam://run/1" << false;
        // An accepted scheme is not enough: a web address needs a host, and "tel:" below needs a
        // number.
        QTest::newRow("no host") << "https:" << false;
        QTest::newRow("empty phone") << "tel:" << false;
        QTest::newRow("empty") << "" << false;
    }

    void urlOpenerAcceptsWebAndPhoneOnly() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // The accepted rows stop at this check and are never opened, so the test starts no browser
        // or dialler.
        QCOMPARE(QtUrlOpener::allowed(QUrl(url)), allowed);
        if (!allowed) // refused without asking the system
            QCOMPARE(QtUrlOpener().open(QUrl(url)), false);
    }

    void trayWithoutSystemTrayFails() {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("this desktop has a system tray");
        QtTray tray;
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, tray.setIcon(QStringLiteral("assets/images/tray.png")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, tray.setToolTip(QStringLiteral("핀두마트 사장님")));
        QVERIFY_THROWS_EXCEPTION(ServiceFailure,
                                 tray.showMessage(QStringLiteral("새 주문 1건"), QStringLiteral("본문")));
        tray.setListener([](TrayEvent) {}); // registering a listener never fails
        tray.setListener({});
        QVERIFY_THROWS_EXCEPTION(ServiceFailure, tray.setIcon(QStringLiteral("assets/images/none.png")));
    }

    void filePickerOffersOnePhotoFilter() {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("사과.png"));
        // An empty file will do: the dialog accepts only files that exist, and the test compares
        // just the path.
        QFile(photo).open(QIODevice::WriteOnly);
        QMainWindow window;
        QtFilePicker picker(&window);

        QStringList filters;
        // Queued before pickImage(), which blocks until the dialog closes; the timer fires in the
        // dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            dialog->setDirectory(dir.path());
            dialog->selectFile(photo);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QCOMPARE(picker.pickImage(), std::optional<QString>(photo));
        QCOMPARE(filters, QStringList{QStringLiteral("사진 (*.jpg *.jpeg *.png *.webp *.heic *.bmp)")});

        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        // Cancelling gives no value at all, not an empty path.
        QCOMPARE(picker.pickImage(), std::nullopt);
    }
};

// The windows and dialogs above need the full QApplication that this main creates.
QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
