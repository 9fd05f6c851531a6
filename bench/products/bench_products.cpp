// The products screen with a catalogue of 60 products and with one of 10,000: the time of one
// keystroke in the search field (the filter over the whole catalogue, the list's model, the window
// painted) and of scrolling one page of rows (painted), as medians and worsts; and the resident
// memory that the screen holding the catalogue adds. Runs on the offscreen platform; the rows'
// thumbnails are asked of a closed port, so they fail at once and show their placeholder.
//
//   build/bin/bench_products [keystrokes and pages per catalogue, default 40]

#include "FakePlatform.h"
#include "Measure.h"

#include "boards/ProductsBoard.h"
#include "config/Config.h"
#include "screens/ProductList.h"
#include "screens/ProductsScreen.h"
#include "services/TokenVault.h"
#include "theme/Theme.h"
#include "widgets/SearchField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// A catalogue of `n` products with names and sizes of a mart's sort: every tenth sold out, every
// twelfth on sale, every one with a photo.
QList<MartProduct> catalogue(int n) {
    static const QStringList names = {u"서울우유"_qs, u"신라면"_qs,    u"바나나"_qs, u"두부"_qs, u"계란"_qs,
                                      u"삼겹살"_qs,   u"콜라"_qs,      u"생수"_qs,   u"식빵"_qs, u"김치"_qs,
                                      u"참치캔"_qs,   u"Coca Cola"_qs, u"햇반"_qs,   u"사과"_qs, u"양파"_qs};
    static const QStringList sizes = {u"1L"_qs, u"5개입"_qs, u"500g"_qs, u"300g"_qs, u"30구"_qs, u"2L"_qs, u"6캔"_qs};
    QList<MartProduct> out;
    out.reserve(n);
    for (int k = 0; k < n; ++k) {
        MartProduct p;
        p.id = k + 1;
        p.name = names[k % names.size()] + u' ' + QString::number(k + 1);
        p.size = sizes[k % sizes.size()];
        p.price = 1000 + (k % 97) * 100;
        p.inStock = k % 10 != 3;
        p.onSale = k % 12 == 5;
        p.priceNow = p.onSale ? p.price - 300 : p.price;
        p.photoUrl = QStringLiteral("/uploads/p%1.png").arg(k + 1);
        out << p;
    }
    return out;
}

void run(int size, int rounds) {
    QWidget window;
    window.resize(1280, 820);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ProductsScreen;
    layout->addWidget(screen);
    window.show();
    if (!QTest::qWaitFor([screen] { return !screen->board()->loading(); }, 5000)) // the screen's own load fails at once
        std::fprintf(stderr, "bench_products: the first load did not end\n");
    const double before = bench::statusMiB("VmRSS:");
    screen->board()->setProducts(catalogue(size));
    window.repaint();
    QApplication::processEvents();
    QApplication::processEvents();

    // Keystrokes: typing "우유 1" one character at a time, then erasing it, again and again.
    const QString typed = QStringLiteral("우유 1");
    QLineEdit *edit = screen->search()->edit();
    QList<double> keys;
    for (int n = 0; keys.size() < rounds; ++n) {
        for (int k = 0; k < typed.size() * 2 && keys.size() < rounds; ++k) {
            QElapsedTimer clock;
            clock.start();
            if (k < typed.size())
                edit->insert(typed.mid(k, 1));
            else
                edit->backspace();
            window.repaint();
            keys << clock.nsecsElapsed() / 1e6;
            QApplication::processEvents();
        }
    }
    edit->clear();
    window.repaint();

    // Pages: down the list, a viewport's height at a time.
    QScrollBar *bar = screen->list()->verticalScrollBar();
    const int page = screen->list()->viewport()->height();
    // Twice over the same pages: first as they come into view (rows and thumbnails asked for the
    // first time), then again (as when the owner scrolls back).
    QList<double> pages[2];
    for (QList<double> &pass : pages) {
        bar->setValue(0);
        QApplication::processEvents();
        for (int n = 0; n < rounds; ++n) {
            QElapsedTimer clock;
            clock.start();
            bar->setValue((bar->value() + page) % qMax(1, bar->maximum()));
            screen->list()->viewport()->repaint();
            pass << clock.nsecsElapsed() / 1e6;
            QApplication::processEvents();
        }
    }
    const double after = bench::statusMiB("VmRSS:");
    const bench::Spread k = bench::spreadOf(keys), first = bench::spreadOf(pages[0]), again = bench::spreadOf(pages[1]);
    std::printf("%6d products: keystroke median %5.2f ms worst %5.2f ms | page scroll, new rows: median %5.2f ms "
                "worst %5.2f ms; seen before: median %5.2f ms worst %5.2f ms | +%.1f MiB resident, %d thumbnails "
                "held\n",
                size, k.median, k.worst, first.median, first.worst, again.median, again.worst, after - before,
                screen->list()->thumbsHeld());
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(4, QString::fromLocal8Bit(argv[1]).toInt()) : 40;
    QStandardPaths::setTestModeEnabled(true);
    TokenVault::setKeychain(nullptr);
    FakePlatform fakes = FakePlatform::install();
    config::setApiBaseUrlForTesting(QStringLiteral("http://127.0.0.1:9"));
    theme::apply();
    std::printf("products screen, window 1280 x 820, %d keystrokes and %d pages each\n", rounds, rounds);
    run(60, rounds); // first: glyphs and icons drawn once
    run(60, rounds);
    run(10000, rounds);
    return 0;
}
