// Storing the answer of the order list as the cached copy, as the orders screen does after every
// load: a page of 200 orders (about 300 KB of JSON) kept under "rada.cache.orders" in the real
// preferences store (an INI file in a temporary folder, with the other keys a running program has).
//
//   BM_CacheOnUiThread   what the UI thread spends: `StoredCopies::_cache` (the entry's text, the value set
//                        in memory, the file write handed to the writing thread)
//   BM_WholeFileWrite    what writing the file costs (on the writing thread; before, on the UI thread)
//
// Target: the UI thread's part well under the 16 ms of a frame.

#include "OrderPage.h"

#include "models/Json.h"
#include "platform/Platform.h"
#include "platform/QtPreferences.h"
#include "services/StoredCopies.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Store {
    QTemporaryDir dir;
    std::shared_ptr<QtPreferences> prefs = std::make_shared<QtPreferences>(dir.filePath(QStringLiteral("tolvane.ini")));
    json::Document page = *json::Document::parseObject(bench::makePage());

    Store() {
        platform::Registry::clear();
        platform::Registry::add(platform::names::preferences, prefs);
        prefs->setText(QStringLiteral("rada.mart_name"), QStringLiteral("한울 동네마트 망원점"));
        prefs->setFlag(QStringLiteral("watch.sound"), true);
        prefs->setReal(QStringLiteral("watch.volume"), 0.8);
        StoredCopies()._cache(QStringLiteral("products"), page);
        prefs->waitForWritten();
    }
};

Store &store() {
    static Store s;
    return s;
}

void BM_CacheOnUiThread(benchmark::State &state) {
    Store &s = store();
    for (auto _ : state) {
        StoredCopies()._cache(QStringLiteral("orders"), s.page);
        state.PauseTiming();
        s.prefs->waitForWritten(); // one write at a time, as between two loads of the list
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CacheOnUiThread)->Unit(benchmark::kMillisecond);

void BM_WholeFileWrite(benchmark::State &state) {
    Store &s = store();
    StoredCopies()._cache(QStringLiteral("orders"), s.page);
    s.prefs->waitForWritten();
    QMap<QString, QVariant> values;
    for (const QString &key : s.prefs->keys())
        values.insert(key, *s.prefs->text(key));
    const QString path = s.prefs->path();
    for (auto _ : state)
        benchmark::DoNotOptimize(QtPreferences::writeIni(path, values));
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024;
}
BENCHMARK(BM_WholeFileWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::Registry::clear();
    return 0;
}
