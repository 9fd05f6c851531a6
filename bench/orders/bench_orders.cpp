// Reloading the orders screen with a page of 200 orders, as a load does: reading the answer into
// records, handing them to the screen (filter counts, selection, the list's model) and painting the
// window. Half of the reloads bring the same orders (the rows repaint in place), half bring a new
// order on top (the rows are reset). Prints the median and the worst of each kind, and the resident
// memory that the screen with 200 orders adds to the program. Runs on the offscreen platform.
//
//   build/bin/bench_orders [reloads, default 50]

#include "FakePlatform.h"
#include "Measure.h"
#include "OrderPage.h"

#include "config/Config.h"
#include "models/Order.h"
#include "screens/OrdersScreen.h"
#include "services/TokenVault.h"
#include "theme/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

struct Memory {
    double rss = bench::statusMiB("VmRSS:"), anon = bench::statusMiB("RssAnon:"), file = bench::statusMiB("RssFile:"),
           shmem = bench::statusMiB("RssShmem:");
};

// The page with one more order on top (a new id: the list's rows change).
QByteArray withNewOrder(const QByteArray &page, int n) {
    QJsonObject o = QJsonDocument::fromJson(page).object();
    QJsonArray items = o.value(QStringLiteral("items")).toArray();
    QJsonObject first = items.first().toObject();
    first.insert(QStringLiteral("id"), 90000 + n);
    first.insert(QStringLiteral("status"), QStringLiteral("new"));
    items.prepend(first);
    items.removeLast();
    o.insert(QStringLiteral("items"), items);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void report(const char *what, const QList<double> &ms) {
    const bench::Spread spread = bench::spreadOf(ms);
    std::printf("%-44s median %6.2f ms   worst %6.2f ms   (%lld reloads)\n", what, spread.median, spread.worst,
                qlonglong(ms.size()));
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reloads = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    QStandardPaths::setTestModeEnabled(true);
    TokenVault::setKeychain(nullptr);
    FakePlatform fakes = FakePlatform::install();
    config::setApiBaseUrlForTesting(QStringLiteral("http://127.0.0.1:9")); // the screen's own load fails at once
    theme::apply();

    const QByteArray page = bench::makePage();
    // The window first, shown empty, so that its backing store and the style are not counted: the
    // screen then goes into it.
    QWidget window;
    window.resize(1280, 820);
    window.show();
    window.repaint();
    QApplication::processEvents();
    const Memory before;

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new OrdersScreen;
    layout->addWidget(screen);
    screen->show();
    if (!QTest::qWaitFor([screen] { return !screen->board()->loading(); }, 5000)) {
        std::fprintf(stderr, "bench_orders: the screen's first load did not end\n");
        return 1;
    }

    QList<double> same, changed, reading;
    // Two unmeasured reloads first (one of each kind): glyphs and icons drawn once.
    for (int n = -2; n < reloads; ++n) {
        const bool fresh = n % 2;
        const QByteArray bytes = fresh ? withNewOrder(page, n) : page;
        QElapsedTimer clock;
        clock.start();
        const auto doc = json::Document::parse(bytes);
        const OrderPage orders = OrderPage::fromJson(doc->object());
        const double readMs = clock.nsecsElapsed() / 1e6;
        screen->board()->setPage(orders);
        window.repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (n >= 0) {
            reading << readMs;
            (fresh ? changed : same) << ms;
        }
        QApplication::processEvents();
    }
    const Memory after;

    std::printf("orders screen, %d orders a page, window 1280 x 820\n", bench::pageSize);
    report("reading the answer alone", reading);
    report("reload, same orders (read + model + paint)", same);
    report("reload, a new order on top (rows reset)", changed);
    std::printf("resident memory added by the screen with 200 orders: %.1f MiB (its own %.1f MiB, mapped files "
                "%.1f MiB: the fonts' pages read for the glyphs shown, shared memory %.1f MiB)\n",
                after.rss - before.rss, after.anon - before.anon, after.file - before.file, after.shmem - before.shmem);
    return 0;
}
