// Reading the order list's answer into records. The answer is a generated page of 200 orders with
// every member filled (about 300 KB of JSON, Korean texts, 1 to 8 lines per order); it is made once.
// Each iteration parses the text and reads the page. A counter reports the heap held by the 200
// records (the JSON document excluded). Targets: at most 2 ms per page, records under 1 MB.
// Run it in the counter's zone (TZ=Asia/Seoul): in UTC the times need no offset and read faster.

#include "OrderPage.h"

#include "models/Order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using bench::makePage;
using bench::pageSize;

const QByteArray &page() {
    static const QByteArray text = makePage();
    return text;
}

json::Document parsed() {
    std::optional<json::Document> doc = json::Document::parse(page());
    if (!doc)
        std::abort();
    return std::move(*doc);
}

// Heap held by the records of one page, read from an already parsed document.
size_t recordsHeap() {
    const json::Document doc = parsed();
    const json::Object root = doc.object();
    const size_t before = mallinfo2().uordblks;
    const OrderPage read = OrderPage::fromJson(root);
    const size_t after = mallinfo2().uordblks;
    // A page that did not read in full would make the figures meaningless.
    if (read.items.size() != pageSize || !read.items.back().doneAt || read.items.back().items.isEmpty())
        std::abort();
    return after - before;
}

void BM_ReadOrderPage(benchmark::State &state) {
    for (auto _ : state) {
        const std::optional<json::Document> doc = json::Document::parse(page());
        OrderPage read = OrderPage::fromJson(doc->object());
        benchmark::DoNotOptimize(read);
    }
    state.counters["json_kb"] = double(page().size()) / 1024;
    state.counters["records_kb"] = double(recordsHeap()) / 1024;
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_ReadOrderPage)->Unit(benchmark::kMillisecond);

// The two halves of the above, to see where the time goes.
void BM_ParseOnly(benchmark::State &state) {
    for (auto _ : state) {
        std::optional<json::Document> doc = json::Document::parse(page());
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_RecordsOnly(benchmark::State &state) {
    const json::Document doc = parsed();
    const json::Object root = doc.object();
    for (auto _ : state) {
        OrderPage read = OrderPage::fromJson(root);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_RecordsOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
