// The program's first frame waits only for the font faces that the sign-in screen draws: that screen
// drawn with those faces alone is, pixel for pixel, the screen drawn with every face, in each of its
// states; the rest are registered once the first frame is out, and before the shell is built.
// Registering is once per process, so each case runs in a process of its own (see CMakeLists.txt).

#include "Frame.h"

#include "Fonts.h"
#include "Main.h"
#include "screens/LoginScreen.h"
#include "screens/Shell.h"

#include <QFontDatabase>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

QStringList faces() {
    QStringList styles = QFontDatabase::styles(fonts::pretendard);
    styles.sort();
    return styles;
}

const QStringList firstFaces = {u"Black"_s, u"Bold"_s, u"Regular"_s};
const QStringList allFaces = {u"Black"_s, u"Bold"_s, u"ExtraBold"_s, u"Regular"_s, u"SemiBold"_s};

} // namespace

class TestFirstFaces : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;

    // The sign-in screen in a new window: as it opens (the id field focused), with the id typed and
    // the password missing (both labels up, the error line shown), and with both typed.
    static void signInStates(QList<QImage> &shots) {
        auto window = frame::appWindow();
        QVERIFY(frame::showActive(window.get()));
        auto *screen = qobject_cast<LoginScreen *>(frame::nav()->top());
        auto *id = screen->findChild<QLineEdit *>(u"id"_s);
        auto *password = screen->findChild<QLineEdit *>(u"password"_s);
        const auto settled = [&] {
            QTest::qWait(300); // the labels' lift
            shots.append(window->grab().toImage());
        };
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), id, 5000);
        settled();
        QTest::keyClicks(id, u"haengbok01"_s);
        password->setFocus();
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(!screen->error().isEmpty());
        settled();
        QTest::keyClicks(password, u"secret"_s);
        settled();
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(faces(), QStringList()); // nothing registered before the case
        frame::setUpOnce();
        QApplication::setCursorFlashTime(0); // the text cursor stays drawn: pictures taken apart match
    }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
    }

    void cleanup() {
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    void signInScreenDrawsOnlyTheFirstFaces() {
        fonts::deferLaterFaces();
        QList<QImage> first;
        signInStates(first);
        QCOMPARE(first.size(), 3);
        QCOMPARE(faces(), firstFaces);

        fonts::registerLaterFaces();
        QCOMPARE(faces(), allFaces);
        QList<QImage> all;
        signInStates(all);
        QCOMPARE(all.size(), first.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            QVERIFY2(all[i] == first[i], qPrintable(u"state %1 differs once every face is registered"_s.arg(i)));
    }

    void laterFacesOnceTheFirstFrameIsOut() {
        QMainWindow window;
        window.setCentralWidget(new QWidget); // the host's content view
        window.resize(1280, 820);
        appMain(&window);
        QTRY_VERIFY(window.findChild<LoginScreen *>());
        QCOMPARE(faces(), firstFaces);
        window.show();
        QTRY_COMPARE(faces(), allFaces);
    }

    void theShellBringsTheLaterFaces() {
        fonts::deferLaterFaces();
        QCOMPARE(fonts::registerFonts(), fonts::pretendard);
        QCOMPARE(faces(), firstFaces);
        Shell shell;
        QCOMPARE(faces(), allFaces);
    }
};

QTEST_MAIN(TestFirstFaces)
#include "tst_firstfaces.moc"
